// The page's own pictures (web/src/charts.js) from the core's counts: one bar for every
// count above 0 with that count, bars on one count axis standing as tall as their counts
// against it, every class on the same axis and the year on its own, two series on the
// same blocks, a point for every pair.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {count_axis, scatter_svg, side_by_side_svg, two_series_svg} from '../../../web/src/charts.js';

const attributes = (tag) => Object.fromEntries([...tag.matchAll(/([\w-]+)="([^"]*)"/g)].map((m) => [m[1], m[2]]));
const bars = (svg) => [...svg.matchAll(/<rect class="bar"[^>]*>/g)].map((m) => attributes(m[0]));
const blocks = (counts) => ({counts, bounds: counts.map((_, b) => String(b * 10)).concat(String(counts.length * 10))});

test('the count axis: steps of 1, 2 or 5 times a power of ten, about five of them, as the core\'s pictures', () => {
  for (const [largest, want] of [[0, {step: 1, top: 1}], [5, {step: 1, top: 5}], [7, {step: 2, top: 8}], [23, {step: 5, top: 25}],
                                 [60, {step: 20, top: 60}], [237, {step: 50, top: 250}], [1001, {step: 500, top: 1500}]]) {
    assert.deepEqual(count_axis(largest), want, String(largest));
  }
});

test('side by side: each panel\'s bars its counts, the classes on one axis, the year on its own', () => {
  const panels = [{label: '学年全体', shared: false, blocks: blocks([0, 12, 30, 8])},
                  {label: '1組', shared: true, blocks: blocks([0, 5, 9, 2])},
                  {label: '2組', shared: true, blocks: blocks([0, 7, 0, 6])}];
  const svg = side_by_side_svg('year.csv 得点 <組>', panels);
  assert.match(svg, /<title>year\.csv 得点 &lt;組&gt;<\/title>/);
  const drawn = bars(svg);
  for (const p of panels) {
    const mine = drawn.filter((b) => b['data-panel'] === p.label);
    assert.deepEqual(mine.map((b) => [Number(b['data-block']), Number(b['data-n'])]),
                     p.blocks.counts.flatMap((n, b) => (n > 0 ? [[b + 1, n]] : [])), p.label);
  }
  // Heights against the axes' tops: 30 → 30 for the year, 9 → 10 for both classes.
  const height = (panel, block) => Number(drawn.find((b) => b['data-panel'] === panel && b['data-block'] === String(block)).height);
  assert.ok(Math.abs(height('学年全体', 3) - 180) < 0.06);
  assert.ok(Math.abs(height('1組', 3) - 180 * 9 / 10) < 0.06);
  assert.ok(Math.abs(height('2組', 2) - 180 * 7 / 10) < 0.06, 'the same axis as 1組');
});

test('two series on the same blocks: each one\'s counts, side by side within each block', () => {
  const svg = two_series_svg('2 つのテスト', ['第1回', '第2回'], [blocks([3, 0, 5]), blocks([1, 4, 5])]);
  const drawn = bars(svg);
  for (const [series, counts] of [[0, [3, 0, 5]], [1, [1, 4, 5]]]) {
    assert.deepEqual(drawn.filter((b) => b['data-series'] === String(series)).map((b) => [Number(b['data-block']), Number(b['data-n'])]),
                     counts.flatMap((n, b) => (n > 0 ? [[b + 1, n]] : [])));
  }
  const [first, second] = [0, 1].map((series) => drawn.find((b) => b['data-series'] === String(series) && b['data-block'] === '3'));
  assert.ok(Number(first.x) < Number(second.x) && Number(second.x) - Number(first.x) < 712 / 3, 'block 3\'s two bars side by side');
  assert.equal(first.height, second.height, 'on one axis');
  assert.match(svg, />第1回<\/text>.*>第2回<\/text>/s, 'the legend names both');
});

test('the scatter: a point for every pair, where its two scores put it on the blocks\' range', () => {
  const points = [{first: 0, second: 100, label: '1 青木'}, {first: 50, second: 25, label: '2 井上'}, {first: 120, second: -5, label: '3'}];
  const svg = scatter_svg('得点', ['第1回', '第2回'], {low: 0, high: 100, low_text: '0', high_text: '100'}, points);
  const drawn = [...svg.matchAll(/<circle class="point"[^>]*>/g)].map((m) => attributes(m[0]));
  assert.deepEqual(drawn.map((p) => [p['data-first'], p['data-second'], p.cx, p.cy]),
                   [['0', '100', '70', '70'], ['50', '25', '260', '355'], ['120', '-5', '450', '450']], 'outside the range at its edge');
  const titled = scatter_svg('第1回 と 第2回\n両方を受けた生徒', ['第1回', '第2回'], {low: 0, high: 100, low_text: '0', high_text: '100'}, []);
  assert.match(titled, /<title>第1回 と 第2回 両方を受けた生徒<\/title>/);
  assert.deepEqual([...titled.matchAll(/<text class="title"[^>]*>([^<]*)</g)].map((m) => m[1]), ['第1回 と 第2回', '両方を受けた生徒']);
});
