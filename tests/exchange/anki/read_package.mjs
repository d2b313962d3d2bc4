// Reads an Anki package with anki-reader, an independent reader from npm, and prints what it
// found as one JSON object: the decks by id, every card of every deck with its note's fields, the
// card's question and answer as the reader renders them from the note type's template, the note's
// guid and tags, and every media file (named as the media list names it) in base64.
//   node read_package.mjs NODE_MODULES_PARENT PACKAGE.apkg
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [folder, file] = process.argv.slice(2);
if (!folder || !file) {
  console.error('usage: node read_package.mjs NODE_MODULES_PARENT PACKAGE.apkg');
  process.exit(2);
}
const require = createRequire(join(folder, 'node_modules', 'x.js'));
const { readAnkiPackage } = await import(pathToFileURL(require.resolve('anki-reader')).href);

const { collection, media } = await readAnkiPackage(new Blob([readFileSync(file)]));
const db = collection.getRawCollection();
const notes = {};
for (const [id, guid, tags] of db.exec('SELECT id, guid, tags FROM notes')[0]?.values ?? []) {
  notes[String(id)] = { guid, tags };
}
const decks = {};
const cards = [];
for (const [deckId, deck] of Object.entries(collection.getDecks())) {
  decks[deckId] = deck.getName();
  for (const card of Object.values(deck.getCards())) {
    const questions = card.getQuestions();
    cards.push({
      deck: deck.getName(),
      note: card.getNoteId(),
      guid: notes[card.getNoteId()]?.guid ?? null,
      tags: notes[card.getNoteId()]?.tags ?? null,
      model: card.getModel()?.getName() ?? null,
      fields: card.getFields(),
      question: questions.length > 0 ? questions[0].getQuestionString() : null,
      answer: questions.length > 0 ? questions[0].getAnswerString() : null,
      renderings: questions.length,
    });
  }
}
const files = {};
for (const [name, blob] of Object.entries(media)) {
  files[name] = Buffer.from(await blob.arrayBuffer()).toString('base64');
}
process.stdout.write(JSON.stringify({ version: collection.getVersion(), decks, cards, media: files }));
