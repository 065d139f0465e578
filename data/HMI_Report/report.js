// Conversion report page. Reads the tree that the converter exports to data.js ("var data = [...]": nodes of
// {text, a_attr: {style: "color:red|blue|black"}, children}) and the report's language from lang.js
// ("var reportLang = 'zh'|'en'|null"), and shows the tree, to be filtered by severity and searched, with the
// page's own texts in that language. Texts are always shown as text, never interpreted as markup, and only
// the three known colours are taken from the data. The counts come from "var counts = {...}" in data.js,
// the numbers mavo2qx-cli --json gives under the same names: the report's items (items, warning_items,
// error_items) and its summary (summary_warnings, summary_errors), as the converter's status bar shows them.
(function () {
  'use strict';

  var TEXTS = {
    en: {
      title: 'Conversion report',
      subtitle: function (items, groups) { return items + ' items in ' + groups + ' groups'; },
      error: 'error items', warning: 'warning items', info: 'other items',
      summary: function (w, e) { return 'Summary: warnings ' + w + ', errors ' + e + ' (converted parts)'; },
      all: 'All', onlyWarnings: 'Warnings', onlyErrors: 'Errors',
      search: 'Search the report', expand: 'Expand all', collapse: 'Collapse all',
      children: function (n) { return n === 1 ? '1 item' : n + ' items'; },
      noData: 'This project has no report data yet. Open the report from the converter after a conversion ' +
              'to see its findings here.',
      noMatch: 'Nothing in the report matches.'
    },
    zh: {
      title: '转换报告',
      subtitle: function (items, groups) { return '共 ' + items + ' 个条目，' + groups + ' 个分组'; },
      error: '错误条目', warning: '警告条目', info: '其他条目',
      summary: function (w, e) { return '摘要：警告 ' + w + '，错误 ' + e + '（按转换的部件计）'; },
      all: '全部', onlyWarnings: '警告', onlyErrors: '错误',
      search: '搜索报告', expand: '全部展开', collapse: '全部折叠',
      children: function (n) { return n + ' 项'; },
      noData: '本工程还没有报告数据。' +
              '转换完成后在转换程序中打开报告，即可在此查看转换结果。',
      noMatch: '报告中没有匹配的条目。'
    }
  };

  var MAX_DEPTH = 16; // the export writes three levels; deeper data is cut rather than recursed into
  var KINDS = { red: 'error', blue: 'warning', black: 'info' };

  // The page speaks the report's language (lang.js, written with data.js); a report that names none is
  // shown in the browser's.
  var named = typeof window.reportLang === 'string' ? window.reportLang : '';
  var lang = TEXTS.hasOwnProperty(named) ? named
      : String(navigator.language || 'en').toLowerCase().indexOf('zh') === 0 ? 'zh' : 'en';
  var T = TEXTS[lang];

  function $(id) { return document.getElementById(id); }

  function kindOf(raw) {
    var attr = raw && typeof raw === 'object' ? raw.a_attr : null;
    var style = attr && typeof attr === 'object' ? attr.style : '';
    var m = /^\s*color\s*:\s*(red|blue|black)\s*;?\s*$/i.exec(typeof style === 'string' ? style : '');
    return m ? KINDS[m[1].toLowerCase()] : 'info';
  }

  // The report as plain objects of our own, whatever the data file holds.
  function build(list, parent, depth) {
    var nodes = [];
    if (!Array.isArray(list) || depth > MAX_DEPTH) {
      return nodes;
    }
    for (var i = 0; i < list.length; i++) {
      var raw = list[i];
      var text = raw && typeof raw === 'object' && raw.text != null ? String(raw.text) : '';
      var node = {
        text: text, lower: text.toLowerCase(), kind: kindOf(raw), parent: parent, depth: depth,
        expanded: false, visible: true, children: []
      };
      node.children = build(raw && typeof raw === 'object' ? raw.children : null, node, depth + 1);
      nodes.push(node);
    }
    return nodes;
  }

  function walk(nodes, fn) {
    for (var i = 0; i < nodes.length; i++) {
      fn(nodes[i]);
      walk(nodes[i].children, fn);
    }
  }

  var roots = build(typeof window.data === 'undefined' ? null : window.data, null, 0);
  var state = { filter: 'all', query: '' };

  // A node is shown when it matches the severity filter and the search (or lies under a node whose text
  // matches), or when something below it is shown.
  function markVisible(nodes, underMatch) {
    var any = false;
    for (var i = 0; i < nodes.length; i++) {
      var n = nodes[i];
      var textHit = state.query !== '' && n.lower.indexOf(state.query) >= 0;
      var textOk = state.query === '' || underMatch || textHit;
      var kindOk = state.filter === 'all' || n.kind === state.filter;
      var below = markVisible(n.children, underMatch || textHit);
      n.visible = (textOk && kindOk) || below;
      any = any || n.visible;
    }
    return any;
  }

  function visibleChildren(n) {
    return n.children.filter(function (c) { return c.visible; });
  }

  function appendText(el, text) {
    var q = state.query;
    if (q === '') {
      el.textContent = text;
      return;
    }
    var lower = text.toLowerCase();
    var at = 0;
    for (var hit = lower.indexOf(q); hit >= 0; hit = lower.indexOf(q, at)) {
      el.appendChild(document.createTextNode(text.slice(at, hit)));
      var mark = document.createElement('mark');
      mark.textContent = text.slice(hit, hit + q.length);
      el.appendChild(mark);
      at = hit + q.length;
    }
    el.appendChild(document.createTextNode(text.slice(at)));
  }

  function renderList(container, nodes) {
    for (var i = 0; i < nodes.length; i++) {
      if (nodes[i].visible) {
        container.appendChild(renderNode(nodes[i]));
      }
    }
  }

  function renderNode(n) {
    var li = document.createElement('li');
    li.className = n.kind;
    li.setAttribute('role', 'treeitem');
    var row = document.createElement('div');
    var shown = visibleChildren(n);
    row.className = shown.length ? 'row parent' : 'row';
    row.tabIndex = 0;
    var caret = document.createElement('span');
    caret.className = 'caret';
    var dot = document.createElement('span');
    dot.className = 'dot';
    var text = document.createElement('span');
    text.className = 'text';
    appendText(text, n.text);
    row.appendChild(caret);
    row.appendChild(dot);
    row.appendChild(text);
    if (shown.length) {
      var count = document.createElement('span');
      count.className = 'count';
      count.textContent = T.children(shown.length);
      row.appendChild(count);
      li.setAttribute('aria-expanded', n.expanded ? 'true' : 'false');
      row.addEventListener('click', function () { toggle(n, li); });
      row.addEventListener('keydown', function (e) {
        if (e.key === 'Enter' || e.key === ' ' || (e.key === 'ArrowRight' && !n.expanded) ||
            (e.key === 'ArrowLeft' && n.expanded)) {
          e.preventDefault();
          toggle(n, li);
        }
      });
    }
    li.appendChild(row);
    if (shown.length && n.expanded) {
      li.appendChild(renderChildren(n));
    }
    return li;
  }

  function renderChildren(n) {
    var ul = document.createElement('ul');
    ul.setAttribute('role', 'group');
    renderList(ul, n.children);
    return ul;
  }

  function toggle(n, li) {
    n.expanded = !n.expanded;
    li.setAttribute('aria-expanded', n.expanded ? 'true' : 'false');
    var sub = li.querySelector(':scope > ul');
    if (sub) {
      li.removeChild(sub);
    }
    if (n.expanded) {
      li.appendChild(renderChildren(n));
    }
  }

  function render() {
    var tree = $('tree');
    tree.textContent = '';
    var any = markVisible(roots, false);
    renderList(tree, roots);
    var empty = $('empty');
    empty.hidden = any;
    empty.textContent = roots.length ? T.noMatch : T.noData;
  }

  function setExpanded(value) {
    walk(roots, function (n) { n.expanded = value; });
    render();
  }

  // The counts of data.js, when it has them all as whole numbers.
  function givenCounts() {
    var c = typeof window.counts === 'object' && window.counts !== null ? window.counts : null;
    var names = ['items', 'warning_items', 'error_items', 'summary_warnings', 'summary_errors'];
    for (var i = 0; c && i < names.length; i++) {
      if (typeof c[names[i]] !== 'number' || Math.floor(c[names[i]]) !== c[names[i]]) {
        c = null;
      }
    }
    return c;
  }

  // The report's own counts; a data file without them is counted from its tree, whose items without
  // children are its findings (the parents carry the colour of their worst finding).
  function summarise() {
    var counts = { error: 0, warning: 0, info: 0 };
    var items = 0;
    var given = givenCounts();
    if (given) {
      items = given.items;
      counts = { error: given.error_items, warning: given.warning_items,
                 info: given.items - given.warning_items - given.error_items };
    } else {
      walk(roots, function (n) {
        if (!n.children.length) {
          counts[n.kind]++;
          items++;
        }
      });
    }
    ['error', 'warning', 'info'].forEach(function (k) {
      $('count-' + k).textContent = String(counts[k]);
      $('label-' + k).textContent = T[k];
    });
    $('subtitle').textContent = roots.length ? T.subtitle(items, roots.length) : '';
    $('summary-line').textContent = given ? T.summary(given.summary_warnings, given.summary_errors) : '';
  }

  function setUp() {
    document.documentElement.lang = lang === 'zh' ? 'zh-CN' : 'en';
    document.title = T.title;
    $('title').textContent = T.title;
    $('filter-all').textContent = T.all;
    $('filter-warning').textContent = T.onlyWarnings;
    $('filter-error').textContent = T.onlyErrors;
    $('expand-all').textContent = T.expand;
    $('collapse-all').textContent = T.collapse;
    var search = $('search');
    search.placeholder = T.search;
    search.setAttribute('aria-label', T.search);

    var buttons = $('filters').querySelectorAll('button');
    for (var i = 0; i < buttons.length; i++) {
      buttons[i].addEventListener('click', function (e) {
        state.filter = e.currentTarget.getAttribute('data-filter');
        for (var j = 0; j < buttons.length; j++) {
          buttons[j].classList.toggle('active', buttons[j] === e.currentTarget);
        }
        openFiltered();
      });
    }
    search.addEventListener('input', function () {
      state.query = search.value.trim().toLowerCase();
      openFiltered();
    });
    $('expand-all').addEventListener('click', function () { setExpanded(true); });
    $('collapse-all').addEventListener('click', function () { setExpanded(false); });
    if (!roots.length) {
      $('toolbar').hidden = true;
    }
  }

  // While a filter or a search narrows the tree, everything it leaves is opened.
  function openFiltered() {
    var narrowed = state.filter !== 'all' || state.query !== '';
    markVisible(roots, false);
    walk(roots, function (n) { n.expanded = narrowed && n.visible; });
    render();
  }

  setUp();
  summarise();
  if (window.location.hash === '#expand') {
    setExpanded(true);
  } else {
    render();
  }
})();
