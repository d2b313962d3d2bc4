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
