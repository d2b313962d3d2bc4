#!/usr/bin/env bash
# Prepares a program folder for looking at the windows by eye: the sample bank's questions under
# long assessment, topic and subtopic names (the names that clip first), written with sqlite3
# into a copy of the shipped empty store.
#   scripts/screens-prepare.sh BUILD_DIR TARGET_FOLDER
# Then, for instance (scripts/deps.sh --screens installs the tools):
#   Xvfb :57 -screen 0 1920x1200x24 &
#   DISPLAY=:57 QT_SCALE_FACTOR=1.5 QUIZLOOM_HOME=TARGET_FOLDER BUILD_DIR/bin/quizloom &
#   DISPLAY=:57 import -window root shot.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
target=${2:?target folder}
rm -rf "$target"
mkdir -p "$target/Files"
cp "$build/bin/Quizloom.mdb" "$target/Quizloom.mdb"
unpack=$(mktemp -d)
trap 'rm -rf "$unpack"' EXIT
unzip -q "$root/samples/SampleBank.zip" -d "$unpack"
for f in "$unpack"/*.jpg; do cp "$f" "$target/Files/"; done
sqlite3 "$target/Quizloom.mdb" <<'SQL'
insert into Assessments (AssessmentNum, AssessmentName) values
  (1, 'Sample Bank: Arithmetic and Geography for the whole of Year 7, all terms and revision weeks'),
  (2, 'Second assessment with an equally long name to scroll the box');
insert into Topics (TopicID, Topic, AssessmentNum) values
  (1, 'Arithmetic with whole numbers, fractions and decimals, first and second term', 1),
  (2, 'Geography of the world''s capitals, rivers and compass directions', 1);
insert into Subtopics (SubtopicNum, TopicID, Subtopic, AssessmentNum) values
  (1, 1, 'Addition of two- and three-digit numbers with and without carrying', 1),
  (2, 1, 'Subtraction', 1),
  (3, 1, 'Multiplication and Fractions of quantities in everyday situations', 1),
  (4, 2, 'Capitals of the countries of Europe, Asia, Oceania and the Americas', 1),
  (5, 2, 'Directions', 1);
insert into Questions (SOLIndex, TopicID, SubtopicNum, Answer, AssessmentNum) values
  (1,1,1,'42',1),(2,1,1,'384',1),(3,1,1,'40',1),(4,1,1,'4.75',1),(5,1,2,'63',1),(6,1,2,'999',1),
  (7,1,2,'7',1),(8,1,3,'12',1),(9,1,3,'35',1),(10,1,3,'144',1),(11,1,3,'3/4',1),(12,1,3,'2/5',1),
  (13,2,4,'Paris',1),(14,2,4,'Tokyo',1),(15,2,4,'Canberra',1),(16,2,4,'Ottawa',1),(17,2,4,'Cairo',1),
  (18,2,5,'North-east',1),(19,2,5,'West',1),(20,2,5,'South',1),(21,2,5,'South-east',1);
update History set LastID = 1;
SQL
echo "prepared $target"
