#pragma once
// Other writers' changes to the open bank, as its server tells of them: the bank's triggers send a
// notification for every statement that changes an assessment, topic, subtopic, question or
// picture, whoever writes (another teacher's Quizloom, quizloom-bank, psql), and the program's
// connection listens. The program folder's store tells of nothing.
//
// For the window layer, which watches the descriptor and asks at a quiet moment whether anything
// changed; nothing here waits, and nothing here throws.
namespace BankChanges {

// Whether the open store tells of changes at all (a server bank).
bool Told();

// The descriptor to watch for news: the store's connection, which listens from the first call on
// it. -1 when there is nothing to watch now (no store, the program folder's store, a connection
// lost or busy: ask again later).
int Descriptor();

// Reads what has arrived, without waiting. True when another session changed the bank since the
// last call, or when the connection is not the one listened on before (a reconnection: what
// happened in between went unheard). The program's own changes are not news.
bool Take();

}  // namespace BankChanges
