-- The question store: five tables. Keys are never reused (AUTOINCREMENT); yes/no columns hold 1/0.
CREATE TABLE Assessments (
  AssessmentNum  INTEGER PRIMARY KEY AUTOINCREMENT,
  AssessmentName TEXT,
  Available      INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE Topics (
  TopicID       INTEGER PRIMARY KEY AUTOINCREMENT,
  Topic         TEXT,
  AssessmentNum INTEGER,
  Available     INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE Subtopics (
  SubtopicNum   INTEGER PRIMARY KEY AUTOINCREMENT,
  TopicID       INTEGER,
  Subtopic      TEXT,
  AssessmentNum INTEGER,
  Available     INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE Questions (
  SOLIndex      INTEGER PRIMARY KEY AUTOINCREMENT,
  TopicID       INTEGER,
  SubtopicNum   INTEGER,
  Answer        TEXT,
  AssessmentNum INTEGER,
  Available     INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE History (
  LastID INTEGER
);
INSERT INTO History (LastID) VALUES (0);
-- The class's history: every deck built, and its questions in deck order. A store made without
-- these tables gets them at the first deck recorded.
CREATE TABLE DeckHistory (
  DeckNum       INTEGER PRIMARY KEY AUTOINCREMENT,
  AssessmentNum INTEGER NOT NULL,
  BuiltAt       TEXT NOT NULL
);
CREATE TABLE DeckQuestions (
  DeckNum  INTEGER NOT NULL,
  Position INTEGER NOT NULL,
  SOLIndex INTEGER NOT NULL,
  PRIMARY KEY (DeckNum, Position)
);
CREATE INDEX DeckHistory_Assessment ON DeckHistory (AssessmentNum, DeckNum);
CREATE INDEX DeckQuestions_Question ON DeckQuestions (SOLIndex);
