// Conversion report page. Reads the tree that the converter exports to data.js ("var data = [...]": nodes of
// {text, a_attr: {style: "color:red|blue|black"}, children}) and the report's language from lang.js
// ("var reportLang = 'zh'|'en'|null"), and shows the tree, to be filtered by severity and searched, with the
// page's own texts in that language. Texts are always shown as text, never interpreted as markup, and only
// the three known colours are taken from the data. The counts come from "var counts = {...}" in data.js,
// the numbers mavo2qx-cli --json gives under the same names: the report's items (items, warning_items,
// error_items) and its summary (summary_warnings, summary_errors), as the converter's status bar shows them.
//
// data.js of a large plant is tens of megabytes, which the browser takes seconds to compile and run. The
// page therefore loads it itself, after lang.js: until it has run, the page says in the report's language
// that the report is loading and shows no count, and a data.js that is missing or does not define the tree
// turns that note into a message that says so.
//
// A report can hold hundreds of thousands of items, so the page never makes an element per item: the tree
// is kept in flat arrays in document order, the rows it shows are a list of item numbers made again in one
// pass after each change, and only the rows in the window are drawn, in a few elements reused as the page
// scrolls. Every row has the same height but the keyboard's row, which wraps its caption to show it whole
// (a touch screen shows no tooltip): the rows below it move down by what it grows, so the list's height and
// a row's place still follow from its number and that one height. A row whose first search match lies past
// the end of its line is scrolled sideways to show it.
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
      loading: 'Loading the report… A large report takes a while to open.',
      noData: 'This project has no report data yet. Open the report from the converter after a conversion ' +
              'to see its findings here.',
      damaged: 'The report data in data.js is damaged or incomplete, so the report cannot be shown. ' +
               'Converting the project again writes a new report.',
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
      loading: '正在加载报告……报告较大时需要一些时间。',
      noData: '本工程还没有报告数据。' +
              '转换完成后在转换程序中打开报告，即可在此查看转换结果。',
      damaged: '报告数据文件 data.js 已损坏或不完整，无法显示报告。重新转换工程即可生成新的报告。',
      noMatch: '报告中没有匹配的条目。'
    }
  };

  var MAX_DEPTH = 16; // the export writes three levels; deeper data is cut rather than recursed into
  var KINDS = { red: 'error', blue: 'warning', black: 'info' };
  var KIND_NAMES = ['info', 'warning', 'error'];
  var KIND_NUMBERS = { info: 0, warning: 1, error: 2 };
  var ROW_HEIGHT = 32;        // px; report.css gives every row this height, the keyboard's row at least it
  var INDENT = 22;            // px a level
  var ROW_PADDING = 12;       // px before the caret of a first-level row
  var EXTRA_ROWS = 8;         // drawn above and below the window, so a short scroll shows no gap
  var SEARCH_PAUSE_MS = 100;  // the search runs once typing pauses this long
  var WORD_REACH = 16;        // characters a line scrolled to a match may start later, to start at a word
  var LINE_BREAK = /[\r\n]/;
  var LINE_BREAKS = /[\r\n]/g;
  // Browsers cap the height of an element (Chromium at about 33 million px, Firefox at about 17.8 million).
  // A longer list is given this height, and the scroll position is stretched over the whole list.
  var MAX_LIST_HEIGHT = 15000000;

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

  // The report as plain arrays of our own, whatever the data file holds: item i in document order has its
  // text, lower-case text, kind, depth and parent (-1 for a first-level item), and the items of its subtree
  // are those from i + 1 to end[i] - 1. Empty until data.js has run (read()).
  var texts = [];
  var lowers = [];
  var count = 0;
  var kinds, depths, parents, ends;
  var hits, underHit;           // the item's text holds the search; the text of an item above it does
  var visible, expanded, shownChildren;
  var rows;                     // the items shown, in order; rowCount of them
  var rowOf;                    // the row of a shown item, -1 for others
  var rowCount = 0;
  var anyShown = false;
  var groups = 0;

  function read(list) {
    var kindList = [];
    var depthList = [];
    var parentList = [];
    var endList = [];

    function build(list, parent, depth) {
      if (!Array.isArray(list) || depth > MAX_DEPTH) {
        return;
      }
      for (var i = 0; i < list.length; i++) {
        var raw = list[i];
        var text = raw && typeof raw === 'object' && raw.text != null ? String(raw.text) : '';
        // A caption's line breaks are spaces, to the search as to the eye: a match across one is found and
        // highlighted where the row shows it. (Tested first: most captions have none, and keep their string.)
        if (LINE_BREAK.test(text)) {
          text = text.replace(LINE_BREAKS, ' ');
        }
        var index = texts.length;
        texts.push(text);
        lowers.push(text.toLowerCase());
        kindList.push(KIND_NUMBERS[kindOf(raw)]);
        depthList.push(depth);
        parentList.push(parent);
        endList.push(0);
        build(raw && typeof raw === 'object' ? raw.children : null, index, depth + 1);
        endList[index] = texts.length;
      }
    }

    build(list, -1, 0);
    count = texts.length;
    kinds = Uint8Array.from(kindList);
    depths = Uint8Array.from(depthList);
    parents = Int32Array.from(parentList);
    ends = Int32Array.from(endList);
    hits = new Uint8Array(count);
    underHit = new Uint8Array(count);
    visible = new Uint8Array(count);
    expanded = new Uint8Array(count);
    shownChildren = new Int32Array(count);
    rows = new Int32Array(count);
    rowOf = new Int32Array(count);
    for (var g = 0; g < count; g = ends[g]) {
      groups++;
    }
  }

  var state = { filter: 'all', query: '' };
  var noRows = T.noData; // what the page says when data.js gave no items
  var current = -1;   // the item of the keyboard's row, -1 for none
  var version = 0;    // changes whenever the drawn rows may no longer show their items as they are
  var printing = false;

  // An item is shown when it matches the severity filter and the search (or lies under an item whose text
  // matches), or when something below it is shown. One pass down the arrays finds the texts that match
  // and the items under them; one pass up finds what is shown, as a parent comes before its subtree.
  function markVisible() {
    var q = state.query;
    var wanted = state.filter === 'all' ? -1 : KIND_NUMBERS[state.filter];
    var i;
    for (i = 0; i < count; i++) {
      var p = parents[i];
      var hit = q !== '' && lowers[i].indexOf(q) >= 0;
      hits[i] = hit ? 1 : 0;
      underHit[i] = p >= 0 && (underHit[p] || hits[p]) ? 1 : 0;
    }
    shownChildren.fill(0);
    anyShown = false;
    for (i = count - 1; i >= 0; i--) {
      var textOk = q === '' || underHit[i] || hits[i];
      var kindOk = wanted < 0 || kinds[i] === wanted;
      var shown = (textOk && kindOk) || shownChildren[i] > 0;
      visible[i] = shown ? 1 : 0;
      if (shown) {
        if (parents[i] >= 0) {
          shownChildren[parents[i]]++;
        } else {
          anyShown = true;
        }
      }
    }
  }

  // The rows: every shown item whose ancestors are all open.
  function listRows() {
    rowOf.fill(-1);
    rowCount = 0;
    for (var i = 0; i < count;) {
      if (!visible[i]) {
        i = ends[i];
        continue;
      }
      rowOf[i] = rowCount;
      rows[rowCount++] = i;
      i = expanded[i] && shownChildren[i] ? i + 1 : ends[i];
    }
    if (current >= 0 && rowOf[current] < 0) {
      current = -1;
    }
    version++;
  }

  function appendText(el, text) {
    var q = state.query;
    if (q === '') {
      el.textContent = text;
      return;
    }
    el.textContent = '';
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

  // The drawn rows: an element for each row in the window, reused for whatever row comes into its place.
  var slots = [];       // {li, row, text, count, item, version}
  var slotsShown = 0;   // the first slotsShown slots are in the list

  function newSlot() {
    var li = document.createElement('li');
    li.className = 'info';
    li.setAttribute('role', 'treeitem');
    var row = document.createElement('div');
    var caret = document.createElement('span');
    caret.className = 'caret';
    var dot = document.createElement('span');
    dot.className = 'dot';
    var text = document.createElement('span');
    text.className = 'text';
    // "…" before and after a caption scrolled sideways to its match, as it goes on both ways.
    var before = document.createElement('span');
    before.className = 'more before';
    before.textContent = '\u2026';
    before.setAttribute('aria-hidden', 'true');
    var after = before.cloneNode(true);
    after.className = 'more after';
    var countEl = document.createElement('span');
    countEl.className = 'count';
    row.appendChild(caret);
    row.appendChild(dot);
    row.appendChild(before);
    row.appendChild(text);
    row.appendChild(after);
    row.appendChild(countEl);
    li.appendChild(row);
    return { li: li, row: row, text: text, count: countEl, item: -1, version: -1 };
  }

  function fill(slot, item, row) {
    var li = slot.li;
    var depth = depths[item];
    var shown = shownChildren[item];
    li.className = KIND_NAMES[kinds[item]];
    li.setAttribute('aria-level', String(depth + 1));
    if (shown) {
      li.setAttribute('aria-expanded', expanded[item] ? 'true' : 'false');
    } else {
      li.removeAttribute('aria-expanded');
    }
    // A caption longer than the row ends in an ellipsis: the pointer resting on it shows it whole, as does
    // the row once it is the keyboard's.
    li.title = texts[item];
    // First-level rows after the first are set apart by a line, as the groups of the report.
    slot.row.className = 'row' + (shown ? ' parent' : '') + (depth === 0 && row > 0 ? ' group' : '');
    slot.row.style.paddingLeft = (ROW_PADDING + INDENT * depth) + 'px';
    appendText(slot.text, texts[item]);
    // A reused element keeps where it was scrolled to.
    slot.text.scrollLeft = 0;
    slot.count.textContent = shown ? T.children(shown) : '';
    slot.count.hidden = !shown;
    slot.item = item;
    slot.version = version;
  }

  // The keyboard's row is drawn in an element of its own wherever it is, in or out of the window, so that
  // its height is known while the rows below it are placed: it is tallRow, extra pixels taller than a row.
  var currentSlot = null;
  var tallRow = -1;
  var extra = 0;
  var measured = false; // extra is that of the item, the version and the width the element shows

  function rowTop(row) { return row * ROW_HEIGHT + (tallRow >= 0 && row > tallRow ? extra : 0); }
  function rowHeight(row) { return row === tallRow ? ROW_HEIGHT + extra : ROW_HEIGHT; }
  function listHeight() { return rowCount * ROW_HEIGHT + (tallRow >= 0 ? extra : 0); }
  // The row at `y` pixels from the top of the list.
  function rowAt(y) {
    var row = Math.floor(y / ROW_HEIGHT);
    return tallRow >= 0 && row > tallRow ? Math.max(tallRow, Math.floor((y - extra) / ROW_HEIGHT)) : row;
  }

  // Draws the keyboard's row and measures it; none is drawn on paper, where every row shows whole.
  function placeCurrent() {
    var tree = $('tree');
    var slot = currentSlot;
    if (current < 0 || printing) {
      if (slot && slot.li.parentNode) {
        tree.removeChild(slot.li);
      }
      if (slot) {
        slot.item = -1;
      }
      tallRow = -1;
      extra = 0;
      return;
    }
    if (!slot) {
      slot = currentSlot = newSlot();
      slot.li.id = 'tree-current';
    }
    tallRow = rowOf[current];
    if (slot.item !== current || slot.version !== version) {
      fill(slot, current, tallRow);
      measured = false;
    }
    if (!slot.li.parentNode) {
      tree.appendChild(slot.li);
      measured = false;
    }
    if (!measured) {
      extra = Math.max(0, slot.li.getBoundingClientRect().height - ROW_HEIGHT);
      measured = true;
    }
  }

  // Where the list stands in the window: the part of the window below the toolbar (which stays at the top
  // as the page scrolls) is the view; top is the view's top in the list's own pixels, and a row's place in
  // the list is rowTop plus offset (not zero only for a list stretched to fit).
  function geometry() {
    var tree = $('tree');
    var toolbar = $('toolbar');
    var bandTop = toolbar.hidden ? 0 : Math.max(0, toolbar.getBoundingClientRect().bottom);
    var viewHeight = Math.max(ROW_HEIGHT, window.innerHeight - bandTop);
    var listTop = tree.getBoundingClientRect().top + tree.clientTop;
    var full = listHeight();
    var height = Math.min(full, MAX_LIST_HEIGHT);
    var scrolled = Math.min(Math.max(bandTop - listTop, 0), Math.max(0, height - viewHeight));
    var ratio = full > height && height > viewHeight ? (full - viewHeight) / (height - viewHeight) : 1;
    return {
      bandTop: bandTop, viewHeight: viewHeight, listTop: listTop, scrolled: scrolled, ratio: ratio,
      top: scrolled * ratio, offset: scrolled - scrolled * ratio
    };
  }

  function paint() {
    var tree = $('tree');
    tree.hidden = rowCount === 0;
    tree.classList.toggle('printing', printing);
    placeCurrent();
    tree.style.height = printing ? '' : Math.min(listHeight(), MAX_LIST_HEIGHT) + 'px';
    var first = 0;
    var last = rowCount;
    var offset = 0;
    if (!printing && rowCount) {
      var at = geometry();
      first = Math.max(0, rowAt(at.top) - EXTRA_ROWS);
      last = Math.min(rowCount, rowAt(at.top + at.viewHeight) + 1 + EXTRA_ROWS);
      offset = at.offset;
    }
    var filled = [];
    var k = 0;
    for (var row = first; row < last; row++) {
      if (row === tallRow) {
        continue;
      }
      if (k === slots.length) {
        slots.push(newSlot());
      }
      var slot = slots[k];
      var item = rows[row];
      if (slot.item !== item || slot.version !== version) {
        fill(slot, item, row);
        filled.push(slot);
      }
      slot.li.style.top = printing ? '' : (rowTop(row) + offset) + 'px';
      if (k >= slotsShown) {
        tree.appendChild(slot.li);
      }
      k++;
    }
    for (var rest = k; rest < slotsShown; rest++) {
      tree.removeChild(slots[rest].li);
      slots[rest].item = -1;
    }
    slotsShown = k;
    if (tallRow >= 0) {
      currentSlot.li.style.top = (rowTop(tallRow) + offset) + 'px';
      tree.setAttribute('aria-activedescendant', 'tree-current');
    } else {
      tree.removeAttribute('aria-activedescendant');
    }
    showMatches(filled);
  }

  // Where, in pixels from the start of `text`, the line should start to begin no further left than `x`: at
  // a character, which then shows whole, and with `words` at the start of a word when one begins soon
  // after. `before` is the text node ahead of the first match, in which x lies.
  function lineStart(text, before, x, words) {
    var origin = text.getBoundingClientRect().left + text.clientLeft;
    var chars = before.data;
    var range = document.createRange();
    function leftOf(i) {
      range.setStart(before, i);
      range.setEnd(before, i + 1);
      return range.getBoundingClientRect().left - origin;
    }
    var low = 0;
    var high = chars.length; // leftOf(high) would be at least x: the match begins there
    while (low < high) {
      var middle = (low + high) >> 1;
      if (leftOf(middle) >= x - 0.5) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    var space = words ? chars.slice(low, low + WORD_REACH).search(/\s\S/) : -1;
    if (low > 0 && /\S/.test(chars.charAt(low - 1)) && space >= 0) {
      low += space + 1;
    }
    return low < chars.length ? leftOf(low) : x;
  }

  // A row whose first match lies past the end of its line is scrolled sideways until the match shows, a
  // quarter of the line in when it fits there, with "…" where the caption goes on. A caption that ends
  // within the line is scrolled to its end, and a little further, to start its line at a whole character.
  // All rows are read, then all are changed, so the browser lays the page out twice at most.
  function showMatches(filled) {
    if (state.query === '') {
      return;
    }
    var cut = [];
    var i;
    for (i = 0; i < filled.length; i++) {
      var mark = filled[i].text.querySelector('mark');
      if (mark && mark.getBoundingClientRect().right > filled[i].text.getBoundingClientRect().right) {
        cut.push({ slot: filled[i], mark: mark });
      }
    }
    for (i = 0; i < cut.length; i++) {
      cut[i].slot.row.classList.add('cut');
    }
    for (i = 0; i < cut.length; i++) {
      var text = cut[i].slot.text;
      var box = text.getBoundingClientRect();
      var at = cut[i].mark.getBoundingClientRect();
      var width = text.clientWidth;
      var caption = text.scrollWidth - (parseFloat(getComputedStyle(text).paddingRight) || 0);
      var wanted = at.left - box.left - text.clientLeft - Math.max(0, Math.min(width / 4, width - at.width));
      var x = Math.min(wanted, caption - width);
      cut[i].left = x > 0 ? lineStart(text, cut[i].mark.previousSibling, x, x === wanted) : 0;
      cut[i].ends = cut[i].left + width >= caption - 0.5;
    }
    for (i = 0; i < cut.length; i++) {
      cut[i].slot.text.scrollLeft = cut[i].left;
      if (cut[i].ends) {
        cut[i].slot.row.classList.add('ends');
      }
    }
  }

  function render() {
    listRows();
    var empty = $('empty');
    empty.hidden = anyShown;
    empty.textContent = count ? T.noMatch : noRows;
    paint();
  }

  // How far the page must scroll for `row` to show whole below the toolbar (its top, when it is higher
  // than the view); 0 when it does.
  function scrollNeeded(row, at) {
    var y = at.listTop + rowTop(row) + at.offset;
    var height = Math.min(rowHeight(row), at.viewHeight);
    if (y >= at.bandTop && y + height <= window.innerHeight) {
      return 0;
    }
    if (at.ratio === 1) {
      return y < at.bandTop ? y - at.bandTop : y + height - window.innerHeight;
    }
    // A pixel scrolled stands for `ratio` pixels of the list, and the browser rounds where it scrolls to:
    // the row is brought a little further in than it must.
    var slack = at.ratio + 1;
    var top = y < at.bandTop ? rowTop(row) - slack : rowTop(row) + height - at.viewHeight + slack;
    return top / at.ratio - at.scrolled;
  }

  // Scrolls the page so that `row` shows whole below the toolbar. A stretched list does not always land
  // where it was sent (the toolbar may come to stay at the top on the way), so a second look corrects it.
  function scrollToRow(row) {
    for (var look = 0; look < 3; look++) {
      var delta = scrollNeeded(row, geometry());
      if (!delta) {
        return;
      }
      window.scrollBy(0, delta);
    }
  }

  function moveTo(row) {
    if (!rowCount) {
      return;
    }
    row = Math.max(0, Math.min(rowCount - 1, row));
    current = rows[row];
    // Drawn first, so that its height is known where it is scrolled to.
    paint();
    scrollToRow(row);
    paint();
  }

  function toggle(item) {
    expanded[item] = expanded[item] ? 0 : 1;
    render();
  }

  function setExpanded(value) {
    expanded.fill(value ? 1 : 0);
    markVisible();
    render();
  }

  // While a filter or a search narrows the tree, everything it leaves is opened.
  function openFiltered() {
    var narrowed = state.filter !== 'all' || state.query !== '';
    markVisible();
    if (narrowed) {
      expanded.set(visible);
    } else {
      expanded.fill(0);
    }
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
      for (var i = 0; i < count; i++) {
        if (ends[i] === i + 1) {
          counts[KIND_NAMES[kinds[i]]]++;
          items++;
        }
      }
    }
    ['error', 'warning', 'info'].forEach(function (k) {
      $('count-' + k).textContent = String(counts[k]);
    });
    // A report without items has nothing to count: no row of zeros beside the note that says so.
    $('summary').hidden = !count;
    $('subtitle').textContent = count ? T.subtitle(items, groups) : '';
    $('summary-line').textContent = given ? T.summary(given.summary_warnings, given.summary_errors) : '';
  }

  // The item of a drawn row element, -1 for anything else.
  function itemAt(target) {
    var li = target && target.closest ? target.closest('#tree > li') : null;
    if (li && currentSlot && li === currentSlot.li) {
      return currentSlot.item;
    }
    for (var k = 0; li && k < slotsShown; k++) {
      if (slots[k].li === li) {
        return slots[k].item;
      }
    }
    return -1;
  }

  // The keys of a tree: up and down a row or a page, to the first and the last row; Enter, Space, Right
  // and Left open and close, Right goes into an open row, Left up to the row above.
  function onTreeKey(e) {
    if (e.altKey || e.ctrlKey || e.metaKey || !rowCount) {
      return;
    }
    var row = current >= 0 ? rowOf[current] : -1;
    var page = Math.max(1, Math.floor(geometry().viewHeight / ROW_HEIGHT) - 1);
    var parentRow = row >= 0 && shownChildren[current] > 0;
    switch (e.key) {
    case 'ArrowDown': moveTo(row + 1); break;
    case 'ArrowUp': moveTo(row < 0 ? 0 : row - 1); break;
    case 'PageDown': moveTo(row + page); break;
    case 'PageUp': moveTo(row < 0 ? 0 : row - page); break;
    case 'Home': moveTo(0); break;
    case 'End': moveTo(rowCount - 1); break;
    case 'Enter':
    case ' ':
      if (!parentRow) {
        return;
      }
      toggle(current);
      break;
    case 'ArrowRight':
      if (!parentRow) {
        return;
      }
      if (expanded[current]) {
        moveTo(row + 1);
      } else {
        toggle(current);
      }
      break;
    case 'ArrowLeft':
      if (parentRow && expanded[current]) {
        toggle(current);
      } else if (row >= 0 && parents[current] >= 0) {
        moveTo(rowOf[parents[current]]);
      } else {
        return;
      }
      break;
    default:
      return;
    }
    e.preventDefault();
  }

  // The page's own texts, in the report's language, and the note that the report is loading: all that
  // shows while data.js is run.
  function setUpTexts() {
    document.documentElement.lang = lang === 'zh' ? 'zh-CN' : 'en';
    document.title = T.title;
    $('title').textContent = T.title;
    $('filter-all').textContent = T.all;
    $('filter-warning').textContent = T.onlyWarnings;
    $('filter-error').textContent = T.onlyErrors;
    $('expand-all').textContent = T.expand;
    $('collapse-all').textContent = T.collapse;
    ['error', 'warning', 'info'].forEach(function (k) {
      $('label-' + k).textContent = T[k];
    });
    var search = $('search');
    search.placeholder = T.search;
    search.setAttribute('aria-label', T.search);
    // Words only, nothing that moves: a browser that draws without a graphics card spends on each frame of an
    // animation the processor time that data.js needs (a turning wheel made the opening a fifth slower).
    var empty = $('empty');
    empty.textContent = T.loading;
    empty.hidden = false;
  }

  // The controls, once the report is read.
  function setUpControls() {
    var search = $('search');
    var tree = $('tree');

    var pending = 0;
    function runSearch() {
      clearTimeout(pending);
      pending = 0;
      tree.removeAttribute('aria-busy');
      state.query = search.value.trim().toLowerCase();
      openFiltered();
    }
    // A search still waiting for the pause in typing runs before anything else changes the tree.
    function settle() {
      if (pending) {
        runSearch();
      }
    }

    var buttons = $('filters').querySelectorAll('button');
    for (var i = 0; i < buttons.length; i++) {
      buttons[i].addEventListener('click', function (e) {
        settle();
        state.filter = e.currentTarget.getAttribute('data-filter');
        for (var j = 0; j < buttons.length; j++) {
          buttons[j].classList.toggle('active', buttons[j] === e.currentTarget);
        }
        openFiltered();
      });
    }
    search.addEventListener('input', function () {
      clearTimeout(pending);
      tree.setAttribute('aria-busy', 'true');
      pending = setTimeout(runSearch, SEARCH_PAUSE_MS);
    });
    search.addEventListener('keydown', function (e) {
      if (e.key === 'Enter') {
        settle();
      }
    });
    $('expand-all').addEventListener('click', function () { settle(); setExpanded(true); });
    $('collapse-all').addEventListener('click', function () { settle(); setExpanded(false); });

    tree.addEventListener('click', function (e) {
      // The row clicked is the one the user saw, whether or not a waiting search keeps it.
      var item = itemAt(e.target);
      settle();
      if (item < 0 || rowOf[item] < 0) {
        return;
      }
      // The row stays under the finger when a wrapped row above it closes, and shows whole when it wraps.
      var top = rowTop(rowOf[item]);
      current = item;
      tree.focus({ preventScroll: true });
      if (shownChildren[item] > 0) {
        toggle(item);
      } else {
        paint();
      }
      var moved = rowTop(rowOf[item]) - top;
      if (moved) {
        window.scrollBy(0, moved / geometry().ratio);
      }
      scrollToRow(rowOf[item]);
      paint();
    });
    tree.addEventListener('keydown', function (e) {
      settle();
      onTreeKey(e);
    });
    window.addEventListener('scroll', paint, { passive: true });
    // A new width wraps the keyboard's row anew, and moves the ends of the lines past the matches.
    window.addEventListener('resize', function () {
      version++;
      paint();
    });
    // A printed report holds every row that is open.
    window.addEventListener('beforeprint', function () { printing = true; paint(); });
    window.addEventListener('afterprint', function () {
      printing = false;
      paint();
      slots.length = slotsShown;
    });
    // Filters, search and buttons are of no use without items.
    $('toolbar').hidden = !count;
  }

  // Once data.js has run, or has failed to load: a missing file is a report without data, like the viewer's
  // own placeholder (data null); a file that ran without setting the tree (cut short, or not the export's
  // at all) is damaged.
  function start(loaded) {
    var data = loaded ? window.data : null;
    if (data !== null && !Array.isArray(data)) {
      noRows = T.damaged;
      data = null;
    }
    read(data);
    // The page keeps only its own arrays; the parsed data would hold as much again.
    window.data = null;
    setUpControls();
    summarise();
    if (window.location.hash === '#expand') {
      setExpanded(true);
    } else {
      markVisible();
      render();
    }
  }

  setUpTexts();
  var script = document.createElement('script');
  script.src = 'data.js';
  script.addEventListener('load', function () { start(true); });
  script.addEventListener('error', function () { start(false); });
  document.body.appendChild(script);
})();
