var data = null
