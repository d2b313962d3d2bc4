// The 500-question deck of deck_bench (or one of COUNT questions, pictures 1.jpg .. COUNT.jpg),
// written by PptxGenJS for comparison.
// usage: node pptxgenjs_deck.js NODE_MODULES_DIR PICTURE_DIR OUTPUT.pptx [COUNT]   (prints milliseconds)
const path = require('path');
const [modules, pictures, output, count] = process.argv.slice(2);
const PptxGenJS = require(path.join(modules, 'pptxgenjs'));

const pt = (v) => v / 72;  // PptxGenJS takes inches
const DECK = count ? Number(count) : 500;

async function main() {
  const start = process.hrtime.bigint();
  const pres = new PptxGenJS();
  pres.layout = 'LAYOUT_WIDE';
  for (let i = 1; i <= DECK; i++) {
    const slide = pres.addSlide();
    slide.addText(`Topic ${i % 20} - Subtopic ${i % 7}`, { x: 0, y: 0, w: pt(1000), h: pt(100) });
    slide.addText(`#${i}`, { x: 0, y: pt(40), w: pt(100), h: pt(100) });
    slide.addImage({ path: path.join(pictures, `${i}.jpg`), x: pt(2), y: pt(70), w: pt(833 * 0.75), h: pt(569 * 0.75) });
  }
  let key = pres.addSlide();
  key.addText('Answer Key', { x: 0, y: 0, w: pt(300), h: pt(100) });
  let line = 1;
  for (let a = 1; a <= DECK; a++) {
    line++;
    key.addText(`${a}) Answer ${a}`, { x: 0, y: pt((line - 1) * 20), w: pt(100), h: pt(100) });
    if (a % 25 === 0) {
      key = pres.addSlide();
      line = 0;
    }
  }
  await pres.writeFile({ fileName: output });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  console.log(ms.toFixed(1));
}
main().catch((e) => { console.error(e); process.exit(1); });
