var reportLang = null;
