<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>倍投计算器 - 青鸾计划网</title>
<link rel="stylesheet" href="/style.css">
<style>
  /* The program's calculator window shows this page from 162 pixels down: the band above holds
     only the site's head, and the calculator starts right below it. */
  .band { height: 162px; overflow: hidden; }
  .band .title { background: #eef3f8; border-bottom: 1px solid #dde3ea; padding: 8px 20px; color: #0b3d6b; font-weight: bold; }
  main.calc { max-width: 1000px; padding: 8px 16px; }
  form.calc { display: grid; grid-template-columns: repeat(4, auto 1fr); gap: 6px 10px; align-items: center; }
  form.calc label { text-align: right; white-space: nowrap; }
  form.calc input[type=number] { width: 100%; padding: 2px 4px; }
  form.calc .wide { grid-column: span 4; }
  form.calc .buttons { grid-column: 1 / -1; text-align: center; }
  form.calc button { padding: 3px 18px; margin: 0 6px; }
  #summary { margin: 6px 0; }
  #error { color: #c0392b; margin: 6px 0; }
  .scroll { max-height: 300px; overflow-y: auto; }
  td.gain { color: #1e8449; }
  td.loss { color: #c0392b; }
</style>
</head>
<body>
<div class="band">
  <header class="site"><h1>青鸾计划网</h1><p>青鸾计划通 · 时时彩计划软件官方网站</p></header>
  <nav class="site"><a href="/index.html">首页</a><a href="/start/guide.html">新手指南</a><a href="/tools/calculator/index.php">倍投计算器</a><a href="/board/index.html">信息发布</a></nav>
  <div class="title">倍投计算器：按最低利润或最低利润率，算出计划每一期的倍数</div>
</div>
<main class="calc">
  <form class="calc" id="form">
    <label for="stake">每注金额（元）</label><input type="number" id="stake" value="2" min="0.01" step="0.01">
    <label for="prize">每注奖金（元）</label><input type="number" id="prize" value="19.5" min="0.01" step="0.01">
    <label for="bets">每期注数</label><input type="number" id="bets" value="5" min="1" step="1">
    <label for="periods">计划期数</label><input type="number" id="periods" value="10" min="1" max="100" step="1">
    <label for="start">起始倍数</label><input type="number" id="start" value="1" min="1" step="1">
    <label for="ceiling">最高倍数</label><input type="number" id="ceiling" value="10000" min="1" step="1">
    <label><input type="radio" name="mode" value="profit" id="byProfit" checked> 最低利润（元）</label><input type="number" id="profit" value="10" min="0" step="0.01">
    <label><input type="radio" name="mode" value="rate" id="byRate"> 最低利润率（%）</label><input type="number" id="rate" value="20" min="0" step="0.1">
    <div class="buttons"><button type="submit">计算</button><button type="reset">重置</button></div>
  </form>
  <div id="error"></div>
  <div id="summary"></div>
  <div class="scroll">
    <table class="grid" id="plan">
      <thead><tr><th>期数</th><th>倍数</th><th>当期投入</th><th>累计投入</th><th>中奖奖金</th><th>中奖盈利</th><th>利润率</th></tr></thead>
      <tbody></tbody>
    </table>
  </div>
  <p class="note">中奖盈利 = 当期中奖奖金 − 到当期为止的累计投入。计划仅供参考，请量力而行，理性购彩。</p>
</main>
<script>
(function () {
  'use strict';
  var form = document.getElementById('form');
  var body = document.querySelector('#plan tbody');
  var error = document.getElementById('error');
  var summary = document.getElementById('summary');

  function value(id) { return Number(document.getElementById(id).value); }
  function money(x) { return (Math.round(x * 100) / 100).toFixed(2); }
  function cell(row, text, cls) {
    var td = document.createElement('td');
    td.textContent = text;
    if (cls) td.className = cls;
    row.appendChild(td);
  }

  // The smallest multiple, not below the start, whose prize leaves the wanted profit (or rate)
  // over everything spent up to and including this period.
  function plan(input) {
    var costPerMultiple = input.stake * input.bets;
    var rows = [];
    var spent = 0;
    for (var period = 1; period <= input.periods; period++) {
      var need;
      if (input.mode === 'profit') {
        var margin = input.prize - costPerMultiple;
        if (margin <= 0) return { error: '每注奖金不高于每期投入（每注金额 × 注数），这样的计划中奖也不盈利。' };
        need = (input.profit + spent) / margin;
      } else {
        var k = 1 + input.rate / 100;
        var rateMargin = input.prize - k * costPerMultiple;
        if (rateMargin <= 0) return { error: '每注奖金太低，达不到这个利润率。' };
        need = k * spent / rateMargin;
      }
      var multiple = Math.max(input.start, Math.ceil(need - 1e-9));
      if (multiple > input.ceiling)
        return { rows: rows, stopped: '第 ' + period + ' 期需要 ' + multiple + ' 倍，超过最高倍数，计划到第 ' + (period - 1) + ' 期为止。' };
      var cost = costPerMultiple * multiple;
      spent += cost;
      var prize = input.prize * multiple;
      rows.push({ period: period, multiple: multiple, cost: cost, spent: spent, prize: prize, profit: prize - spent });
    }
    return { rows: rows };
  }

  function read() {
    var input = {
      stake: value('stake'), prize: value('prize'), bets: value('bets'), periods: value('periods'),
      start: value('start'), ceiling: value('ceiling'), profit: value('profit'), rate: value('rate'),
      mode: document.getElementById('byRate').checked ? 'rate' : 'profit'
    };
    if (!(input.stake > 0) || !(input.prize > 0)) return '每注金额和每注奖金要大于 0。';
    if (!Number.isInteger(input.bets) || input.bets < 1) return '每期注数是不小于 1 的整数。';
    if (!Number.isInteger(input.periods) || input.periods < 1 || input.periods > 100) return '计划期数是 1 到 100 的整数。';
    if (!Number.isInteger(input.start) || input.start < 1) return '起始倍数是不小于 1 的整数。';
    if (!Number.isInteger(input.ceiling) || input.ceiling < input.start) return '最高倍数是不小于起始倍数的整数。';
    if (!(input.profit >= 0) || !(input.rate >= 0)) return '最低利润和最低利润率不能小于 0。';
    return input;
  }

  function show() {
    body.textContent = '';
    error.textContent = '';
    summary.textContent = '';
    var input = read();
    if (typeof input === 'string') { error.textContent = input; return; }
    var result = plan(input);
    if (result.error) { error.textContent = result.error; return; }
    result.rows.forEach(function (r) {
      var row = document.createElement('tr');
      cell(row, String(r.period));
      cell(row, String(r.multiple));
      cell(row, money(r.cost));
      cell(row, money(r.spent));
      cell(row, money(r.prize));
      cell(row, money(r.profit), r.profit >= 0 ? 'gain' : 'loss');
      cell(row, (r.profit / r.spent * 100).toFixed(1) + '%');
      body.appendChild(row);
    });
    var last = result.rows[result.rows.length - 1];
    if (last)
      summary.textContent = '共 ' + result.rows.length + ' 期，最高 ' + last.multiple + ' 倍；全部不中时累计投入 ' + money(last.spent) + ' 元。';
    if (result.stopped) error.textContent = result.stopped;
  }

  form.addEventListener('submit', function (e) { e.preventDefault(); show(); });
  form.addEventListener('reset', function () { setTimeout(show, 0); });
  show();
})();
</script>
</body>
</html>
