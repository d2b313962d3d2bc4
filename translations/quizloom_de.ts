<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Anki</name>
    <message>
        <source>Anki Package (*.apkg)</source>
        <translation>Anki-Paket (*.apkg)</translation>
    </message>
</context>
<context>
    <name>ArchiveText</name>
    <message>
        <source>A file marked as UTF-8 is not UTF-8</source>
        <translation>Eine als UTF-8 gekennzeichnete Datei ist kein UTF-8</translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation>%1 lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>Cannot read %1</source>
        <translation>%1 lässt sich nicht lesen</translation>
    </message>
    <message>
        <source>Type mismatch: &quot;%1&quot; is not a number</source>
        <translation>Typen unverträglich: „%1“ ist keine Zahl</translation>
    </message>
    <message>
        <source>Unterminated text field</source>
        <translation>Nicht abgeschlossenes Textfeld</translation>
    </message>
    <message>
        <source>Malformed text field</source>
        <translation>Fehlerhaftes Textfeld</translation>
    </message>
    <message>
        <source>Input past end of file</source>
        <translation>Eingabe hinter dem Dateiende</translation>
    </message>
    <message>
        <source>Wrong number of fields</source>
        <translation>Falsche Anzahl von Feldern</translation>
    </message>
    <message>
        <source>Missing field</source>
        <translation>Fehlendes Feld</translation>
    </message>
</context>
<context>
    <name>BankWrites</name>
    <message>
        <source>You may only read this question bank; the server refused the change.</source>
        <translation>Sie dürfen diese Fragenbank nur lesen; der Server hat die Änderung abgelehnt.</translation>
    </message>
    <message>
        <source>Someone else changed this question after it was shown here, so your changes were not saved. Cancel to see the question as it is now, then make your changes again.</source>
        <translation>Jemand anderes hat diese Frage geändert, nachdem sie hier angezeigt wurde; Ihre Änderungen wurden daher nicht gespeichert. Brechen Sie ab, um die Frage so zu sehen, wie sie jetzt ist, und nehmen Sie Ihre Änderungen dann noch einmal vor.</translation>
    </message>
    <message>
        <source>Someone else deleted this question after it was shown here, so your changes were not saved.</source>
        <translation>Jemand anderes hat diese Frage gelöscht, nachdem sie hier angezeigt wurde; Ihre Änderungen wurden daher nicht gespeichert.</translation>
    </message>
</context>
<context>
    <name>ChangeRecord</name>
    <message>
        <source>The bank keeps no record of changes.</source>
        <translation>Die Fragenbank führt kein Änderungsprotokoll.</translation>
    </message>
</context>
<context>
    <name>DeckBuilder</name>
    <message>
        <source>The creation of the powerpoint has been aborted because one of the questions selected is missing a picture file. Please go to Manage Assessments and delete that questions.</source>
        <translation>Die PowerPoint wurde nicht erstellt, weil einer der ausgewählten Fragen die Bilddatei fehlt. Bitte löschen Sie diese Frage unter „Prüfungen verwalten“.</translation>
    </message>
    <message>
        <source>Question %1</source>
        <translation>Frage %1</translation>
    </message>
    <message>
        <source>Question %1: %2</source>
        <translation>Frage %1: %2</translation>
    </message>
    <message>
        <source>Picture of question %1</source>
        <translation>Bild zu Frage %1</translation>
    </message>
    <message>
        <source>Picture of question %1 (%2)</source>
        <translation>Bild zu Frage %1 (%2)</translation>
    </message>
    <message>
        <source>Answer Key</source>
        <translation>Lösungen</translation>
    </message>
    <message>
        <source>Answer Key (%1)</source>
        <translation>Lösungen (%1)</translation>
    </message>
    <message>
        <source>The presentation could not be saved.</source>
        <translation>Die Präsentation konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Answer: %1</source>
        <translation>Antwort: %1</translation>
    </message>
    <message>
        <source>The creation of the powerpoint has been aborted because the picture of question %1 is too large: %2. Please go to Manage Assessments and delete that question.</source>
        <translation>Die PowerPoint wurde nicht erstellt, weil das Bild der Frage %1 zu groß ist: %2. Bitte löschen Sie diese Frage unter „Prüfungen verwalten“.</translation>
    </message>
    <message>
        <source>Picture Too Large</source>
        <translation>Bild zu groß</translation>
    </message>
    <message>
        <source>File Missing</source>
        <translation>Datei fehlt</translation>
    </message>
    <message>
        <source>The presentation could not be created.</source>
        <translation>Die Präsentation konnte nicht erstellt werden.</translation>
    </message>
    <message>
        <source>The presentation could not be created. %1</source>
        <translation>Die Präsentation konnte nicht erstellt werden. %1</translation>
    </message>
</context>
<context>
    <name>ExactTexts</name>
    <message>
        <source>cannot open %1</source>
        <translation>%1 lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>%1 is not a plain file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>%1 lässt sich nicht lesen</translation>
    </message>
</context>
<context>
    <name>Exchange</name>
    <message>
        <source>The assessment is too large for one export file.</source>
        <translation>Die Prüfung ist zu groß für eine Exportdatei.</translation>
    </message>
    <message>
        <source>Some texts were read from the archive&apos;s Windows files, which hold ? in place of the characters they cannot carry.</source>
        <translation>Einige Texte wurden aus den Windows-Dateien des Archivs gelesen, die statt der Zeichen, die sie nicht darstellen können, ein ? enthalten.</translation>
    </message>
    <message>
        <source>the picture of question %1 is missing</source>
        <translation>das Bild der Frage %1 fehlt</translation>
    </message>
    <message>
        <source>the picture of question %1 is not usable: %2</source>
        <translation>das Bild der Frage %1 ist unbrauchbar: %2</translation>
    </message>
    <message>
        <source>The export file could not be written. The disk may be full or not writable.</source>
        <translation>Die Exportdatei konnte nicht geschrieben werden. Das Laufwerk ist vielleicht voll oder schreibgeschützt.</translation>
    </message>
</context>
<context>
    <name>FirstStart</name>
    <message>
        <source>There was an error importing the file.</source>
        <translation>Beim Importieren der Datei ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Import Error</source>
        <translation>Fehler beim Import</translation>
    </message>
    <message>
        <source>The question bank has no assessment yet. Import the sample assessment to see how Quizloom works?

Your own questions come from Manage Assessments (Add New Question) or from Import Assessment.</source>
        <translation>Die Fragenbank enthält noch keine Prüfung. Die Beispielprüfung importieren, um zu sehen, wie Quizloom arbeitet?

Eigene Fragen legen Sie unter „Prüfungen verwalten“ („Neue Frage hinzufügen“) an oder holen sie mit „Prüfung importieren“.</translation>
    </message>
    <message>
        <source>Import Sample Assessment?</source>
        <translation>Beispielprüfung importieren?</translation>
    </message>
</context>
<context>
    <name>InfoWindow</name>
    <message>
        <source>Web address</source>
        <translation>Internetadresse</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über Quizloom</translation>
    </message>
    <message>
        <source>Tutorial Videos</source>
        <translation>Tutorial-Videos</translation>
    </message>
    <message>
        <source>O&amp;K</source>
        <translation>O&amp;K</translation>
    </message>
</context>
<context>
    <name>JpegProbe</name>
    <message>
        <source>no picture in the file</source>
        <translation>kein Bild in der Datei</translation>
    </message>
    <message>
        <source>%1 colour channels, neither grey (1), colour (3) nor CMYK (4)</source>
        <translation>%1 Farbkanäle, weder Graustufen (1) noch Farbe (3) noch CMYK (4)</translation>
    </message>
    <message>
        <source>decoding stopped early</source>
        <translation>das Dekodieren brach vorzeitig ab</translation>
    </message>
    <message>
        <source>not a JPEG file</source>
        <translation>keine JPEG-Datei</translation>
    </message>
    <message>
        <source>decoding failed</source>
        <translation>das Dekodieren schlug fehl</translation>
    </message>
    <message>
        <source>it is a link to another file</source>
        <translation>sie ist ein Verweis auf eine andere Datei</translation>
    </message>
    <message>
        <source>cannot open: %1</source>
        <translation>lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>not a plain file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation>die Datei ist größer als %1 Byte</translation>
    </message>
    <message>
        <source>cannot read</source>
        <translation>lässt sich nicht lesen</translation>
    </message>
    <message>
        <source>%1 x %2 pixels, more than the %3 (%4 megapixels) a picture may have</source>
        <translation>%1 x %2 Pixel, mehr als die %3 (%4 Megapixel), die ein Bild haben darf</translation>
    </message>
</context>
<context>
    <name>LibPq</name>
    <message>
        <source>The PostgreSQL client library cannot be loaded: %1</source>
        <translation>Die PostgreSQL-Clientbibliothek lässt sich nicht laden: %1</translation>
    </message>
</context>
<context>
    <name>ModelApplication</name>
    <message>
        <source>The picture file cannot be opened: %1</source>
        <translation>Die Bilddatei lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>The picture file cannot be read: %1</source>
        <translation>Die Bilddatei lässt sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>The picture file is not a readable JPEG picture: %1</source>
        <translation>Die Bilddatei ist kein lesbares JPEG-Bild: %1</translation>
    </message>
</context>
<context>
    <name>Moodle</name>
    <message>
        <source>%1 cannot be written as Moodle XML: %2</source>
        <translation>%1 lässt sich nicht als Moodle-XML schreiben: %2</translation>
    </message>
    <message>
        <source>The assessment&apos;s name</source>
        <translation>Der Name der Prüfung</translation>
    </message>
    <message>
        <source>The topic of question %1</source>
        <translation>Das Thema der Frage %1</translation>
    </message>
    <message>
        <source>The subtopic of question %1</source>
        <translation>Das Unterthema der Frage %1</translation>
    </message>
    <message>
        <source>The answer of question %1</source>
        <translation>Die Antwort der Frage %1</translation>
    </message>
    <message>
        <source>the Moodle XML file could not be written</source>
        <translation>die Moodle-XML-Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>it is not valid UTF-8</source>
        <translation>er ist kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>it holds the control character %1, which XML cannot carry</source>
        <translation>er enthält das Steuerzeichen %1, das XML nicht aufnehmen kann</translation>
    </message>
    <message>
        <source>Moodle XML (*.xml)</source>
        <translation>Moodle-XML (*.xml)</translation>
    </message>
</context>
<context>
    <name>Paths</name>
    <message>
        <source>%1 is not a file name</source>
        <translation>%1 ist kein Dateiname</translation>
    </message>
    <message>
        <source>%1 is the question store; it is never overwritten</source>
        <translation>%1 ist die Fragendatenbank; sie wird nie überschrieben</translation>
    </message>
    <message>
        <source>%1 belongs to the question store; it is never overwritten</source>
        <translation>%1 gehört zur Fragendatenbank; sie wird nie überschrieben</translation>
    </message>
    <message>
        <source>%1 is in the picture folder; nothing is written there</source>
        <translation>%1 liegt im Bilderordner; dorthin wird nichts geschrieben</translation>
    </message>
    <message>
        <source>%1 already exists; use --force to replace it</source>
        <translation>%1 ist schon vorhanden; mit --force wird sie ersetzt</translation>
    </message>
</context>
<context>
    <name>PdfHandout</name>
    <message>
        <source>The test sheet could not be made because one of the questions selected is missing a picture file. Please go to Manage Assessments and delete that question.</source>
        <translation>Der Testbogen wurde nicht erstellt, weil einer der ausgewählten Fragen die Bilddatei fehlt. Bitte löschen Sie diese Frage unter „Prüfungen verwalten“.</translation>
    </message>
    <message>
        <source>The picture file cannot be opened: %1</source>
        <translation>Die Bilddatei lässt sich nicht öffnen: %1</translation>
    </message>
    <message>
        <source>The picture file cannot be read: %1</source>
        <translation>Die Bilddatei lässt sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>The test sheet could not be made because the picture of question %1 is too large: %2. Please go to Manage Assessments and delete that question.</source>
        <translation>Der Testbogen wurde nicht erstellt, weil das Bild der Frage %1 zu groß ist: %2. Bitte löschen Sie diese Frage unter „Prüfungen verwalten“.</translation>
    </message>
    <message>
        <source>The picture file is not a readable JPEG picture: %1</source>
        <translation>Die Bilddatei ist kein lesbares JPEG-Bild: %1</translation>
    </message>
    <message>
        <source>Answer Key</source>
        <translation>Lösungen</translation>
    </message>
    <message>
        <source>The PDF writer cannot be started.</source>
        <translation>Die PDF-Ausgabe lässt sich nicht starten.</translation>
    </message>
    <message>
        <source>The picture file changed while the test sheet was made: %1</source>
        <translation>Die Bilddatei wurde geändert, während der Testbogen entstand: %1</translation>
    </message>
    <message>
        <source>The PDF could not be completed.</source>
        <translation>Das PDF konnte nicht fertiggestellt werden.</translation>
    </message>
    <message>
        <source>The file cannot be saved as %1: %2</source>
        <translation>Die Datei lässt sich nicht als %1 speichern: %2</translation>
    </message>
    <message>
        <source>Test Sheet Saved</source>
        <translation>Testbogen gespeichert</translation>
    </message>
    <message>
        <source>The test sheet has been saved as %1.</source>
        <translation>Der Testbogen wurde als %1 gespeichert.</translation>
    </message>
    <message>
        <source>File Missing</source>
        <translation>Datei fehlt</translation>
    </message>
    <message>
        <source>Picture Too Large</source>
        <translation>Bild zu groß</translation>
    </message>
    <message>
        <source>The test sheet could not be saved. %1</source>
        <translation>Der Testbogen konnte nicht gespeichert werden. %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The test sheet could not be saved.</source>
        <translation>Der Testbogen konnte nicht gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>PictureStore</name>
    <message>
        <source>cannot move %1</source>
        <translation>%1 lässt sich nicht verschieben</translation>
    </message>
    <message>
        <source>%1 changed while it was imported</source>
        <translation>%1 hat sich während des Imports geändert</translation>
    </message>
    <message>
        <source>a picture file is a link: %1</source>
        <translation>eine Bilddatei ist ein Verweis: %1</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>%1 lässt sich nicht lesen</translation>
    </message>
    <message>
        <source>cannot make a temporary picture file</source>
        <translation>es lässt sich keine vorläufige Bilddatei anlegen</translation>
    </message>
    <message>
        <source>cannot make a folder for pictures</source>
        <translation>es lässt sich kein Ordner für Bilder anlegen</translation>
    </message>
    <message>
        <source>cannot keep the replaced picture %1: %2 is not a folder</source>
        <translation>das ersetzte Bild %1 lässt sich nicht aufbewahren: %2 ist kein Ordner</translation>
    </message>
    <message>
        <source>cannot keep the replaced picture %1</source>
        <translation>das ersetzte Bild %1 lässt sich nicht aufbewahren</translation>
    </message>
</context>
<context>
    <name>PostgresEngine</name>
    <message>
        <source>The session ended while a change was under way; the server rolled the change back.</source>
        <translation>Die Sitzung endete mitten in einer Änderung; der Server hat die Änderung zurückgenommen.</translation>
    </message>
    <message>
        <source>The store gave the new row no key.</source>
        <translation>Die Datenbank hat der neuen Zeile keinen Schlüssel gegeben.</translation>
    </message>
    <message>
        <source>Key column missing or not assigned by the server: %1</source>
        <translation>Schlüsselspalte fehlt oder wird nicht vom Server vergeben: %1</translation>
    </message>
    <message>
        <source>Column missing: %1.%2</source>
        <translation>Spalte fehlt: %1.%2</translation>
    </message>
</context>
<context>
    <name>PptxWriter</name>
    <message>
        <source>The picture file changed while the presentation was made: %1</source>
        <translation>Die Bilddatei wurde geändert, während die Präsentation entstand: %1</translation>
    </message>
</context>
<context>
    <name>PresentationFile</name>
    <message>
        <source>The file cannot be saved as %1</source>
        <translation>Die Datei lässt sich nicht als %1 speichern</translation>
    </message>
    <message>
        <source>The folder %1 cannot be created</source>
        <translation>Der Ordner %1 lässt sich nicht anlegen</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 ist kein Ordner.</translation>
    </message>
    <message>
        <source>Presentations cannot be saved in %1</source>
        <translation>In %1 lassen sich keine Präsentationen speichern</translation>
    </message>
    <message>
        <source>No free file name in %1</source>
        <translation>Kein freier Dateiname in %1</translation>
    </message>
    <message>
        <source>The presentation cannot be saved in %1</source>
        <translation>Die Präsentation lässt sich nicht in %1 speichern</translation>
    </message>
    <message>
        <source>No free file name for the presentation in %1</source>
        <translation>Kein freier Dateiname für die Präsentation in %1</translation>
    </message>
</context>
<context>
    <name>PresentationViewer</name>
    <message>
        <source>Presentation Saved</source>
        <translation>Präsentation gespeichert</translation>
    </message>
    <message>
        <source>The presentation has been saved as %1, but no presentation program could be started to show it. Please open it from that folder.</source>
        <translation>Die Präsentation wurde als %1 gespeichert, aber kein Präsentationsprogramm ließ sich starten, um sie zu zeigen. Bitte öffnen Sie sie aus diesem Ordner.</translation>
    </message>
    <message>
        <source>The presentation has been saved as %1.</source>
        <translation>Die Präsentation wurde als %1 gespeichert.</translation>
    </message>
    <message>
        <source>The presentation and the test sheet have been saved as %1 and %2.</source>
        <translation>Die Präsentation und der Testbogen wurden als %1 und %2 gespeichert.</translation>
    </message>
</context>
<context>
    <name>ProgramFolderResolver</name>
    <message>
        <source>Cannot prepare the folder %1: %2</source>
        <translation>Der Ordner %1 lässt sich nicht vorbereiten: %2</translation>
    </message>
    <message>
        <source>Cannot copy the empty question store: %1</source>
        <translation>Die leere Fragendatenbank lässt sich nicht kopieren: %1</translation>
    </message>
    <message>
        <source>The picture folder is a link, not a folder: %1</source>
        <translation>Der Bilderordner ist ein Verweis, kein Ordner: %1</translation>
    </message>
    <message>
        <source>The picture folder is a file, not a folder: %1</source>
        <translation>Der Bilderordner ist eine Datei, kein Ordner: %1</translation>
    </message>
    <message>
        <source>Cannot use the picture folder %1: %2</source>
        <translation>Der Bilderordner %1 lässt sich nicht verwenden: %2</translation>
    </message>
    <message>
        <source>Cannot create the picture folder %1: %2</source>
        <translation>Der Bilderordner %1 lässt sich nicht anlegen: %2</translation>
    </message>
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>RunLock</name>
    <message>
        <source>it changed at every attempt</source>
        <translation>sie änderte sich bei jedem Versuch</translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>cannot create %1</source>
        <translation>%1 lässt sich nicht anlegen</translation>
    </message>
    <message>
        <source>no free temporary name beside %1</source>
        <translation>kein freier vorläufiger Name neben %1</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>%1 lässt sich nicht schreiben</translation>
    </message>
    <message>
        <source>cannot flush %1</source>
        <translation>%1 lässt sich nicht auf das Laufwerk schreiben</translation>
    </message>
    <message>
        <source>cannot close %1</source>
        <translation>%1 lässt sich nicht schließen</translation>
    </message>
    <message>
        <source>cannot rename into %1</source>
        <translation>Umbenennen in %1 nicht möglich</translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <translation>%1 lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>cannot flush the disk of %1</source>
        <translation>das Laufwerk von %1 lässt sich nicht auf den Datenträger schreiben</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>%1 lässt sich nicht lesen</translation>
    </message>
    <message>
        <source>%1 is not a plain file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>The disk may be full or not writable.</source>
        <translation>Das Laufwerk ist vielleicht voll oder schreibgeschützt.</translation>
    </message>
</context>
<context>
    <name>ServerFailure</name>
    <message>
        <source>The question bank&apos;s server could not be reached.</source>
        <translation>Der Server der Fragenbank war nicht erreichbar.</translation>
    </message>
    <message>
        <source>The connection to the question bank&apos;s server was lost.</source>
        <translation>Die Verbindung zum Server der Fragenbank ist abgebrochen.</translation>
    </message>
</context>
<context>
    <name>SqliteEngine</name>
    <message>
        <source>The store gave the new row no key.</source>
        <translation>Die Datenbank hat der neuen Zeile keinen Schlüssel gegeben.</translation>
    </message>
    <message>
        <source>The program folder&apos;s store keeps its pictures in the picture folder.</source>
        <translation>Die Datenbank des Programmordners bewahrt ihre Bilder im Bilderordner auf.</translation>
    </message>
    <message>
        <source>Table missing: %1</source>
        <translation>Tabelle fehlt: %1</translation>
    </message>
    <message>
        <source>%1 has no column %2</source>
        <translation>%1 hat keine Spalte %2</translation>
    </message>
    <message>
        <source>%1.%2 is not a key the store assigns</source>
        <translation>%1.%2 ist kein Schlüssel, den die Datenbank vergibt</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Lock file: %1</source>
        <translation>Sperrdatei: %1</translation>
    </message>
    <message>
        <source>Lock file: %1 (process %2 on this computer)</source>
        <translation>Sperrdatei: %1 (Prozess %2 auf diesem Computer)</translation>
    </message>
    <message>
        <source>Lock file: %1 (process %2 on another computer)</source>
        <translation>Sperrdatei: %1 (Prozess %2 auf einem anderen Computer)</translation>
    </message>
    <message>
        <source>Lock file: %1 (process %2 on the computer &quot;%3&quot;)</source>
        <translation>Sperrdatei: %1 (Prozess %2 auf dem Computer „%3“)</translation>
    </message>
    <message>
        <source>Quizloom is already running with this program folder.</source>
        <translation>Quizloom läuft bereits mit diesem Programmordner.</translation>
    </message>
    <message>
        <source>Already Running</source>
        <translation>Läuft bereits</translation>
    </message>
    <message>
        <source>Open it here anyway? Only do so if Quizloom no longer runs there.</source>
        <translation>Trotzdem hier öffnen? Tun Sie das nur, wenn Quizloom dort nicht mehr läuft.</translation>
    </message>
    <message>
        <source>Quizloom cannot take over the lock file of this program folder.</source>
        <translation>Quizloom kann die Sperrdatei dieses Programmordners nicht übernehmen.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>StoreAddress</name>
    <message>
        <source>The store address cannot be read: %1.</source>
        <translation>Die Adresse der Datenbank lässt sich nicht lesen: %1.</translation>
    </message>
    <message>
        <source>The store address holds a password. Put the password in ~/.pgpass instead.</source>
        <translation>Die Adresse der Datenbank enthält ein Passwort. Tragen Sie das Passwort stattdessen in ~/.pgpass ein.</translation>
    </message>
    <message>
        <source>(a connection string libpq cannot read)</source>
        <translation>(eine Verbindungsangabe, die libpq nicht lesen kann)</translation>
    </message>
    <message>
        <source>(a server address)</source>
        <translation>(eine Serveradresse)</translation>
    </message>
</context>
<context>
    <name>StoreConnection</name>
    <message>
        <source>The question store is not open.</source>
        <translation>Die Fragendatenbank ist nicht geöffnet.</translation>
    </message>
</context>
<context>
    <name>UserSettings</name>
    <message>
        <source>The settings file could not be written.</source>
        <translation>Die Einstellungsdatei konnte nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>cArchiveImport</name>
    <message>
        <source>cannot read the free space of %1</source>
        <translation>der freie Platz auf %1 lässt sich nicht ermitteln</translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <translation>%1 lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>%1 is not a plain file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>%1 is too large for a picture</source>
        <translation>%1 ist zu groß für ein Bild</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>%1 lässt sich nicht lesen</translation>
    </message>
    <message>
        <source>%1 is too large: %2</source>
        <translation>%1 ist zu groß: %2</translation>
    </message>
    <message>
        <source>%1 is not a JPEG picture: %2</source>
        <translation>%1 ist kein JPEG-Bild: %2</translation>
    </message>
    <message>
        <source>not enough space left for the pictures</source>
        <translation>nicht genug freier Platz für die Bilder</translation>
    </message>
    <message>
        <source>Picture missing: %1</source>
        <translation>Bild fehlt: %1</translation>
    </message>
    <message>
        <source>Subtopics whose topic is not in the archive: %1 (now in the topic &quot;%2&quot;)</source>
        <translation>Unterthemen, deren Thema nicht im Archiv ist: %1 (jetzt im Thema „%2“)</translation>
    </message>
    <message>
        <source>Questions whose topic is not in the archive: %1 (now in the topic &quot;%2&quot;)</source>
        <translation>Fragen, deren Thema nicht im Archiv ist: %1 (jetzt im Thema „%2“)</translation>
    </message>
    <message>
        <source>Questions whose subtopic is not in the archive: %1 (now in the subtopic &quot;%2&quot; of their topic)</source>
        <translation>Fragen, deren Unterthema nicht im Archiv ist: %1 (jetzt im Unterthema „%2“ ihres Themas)</translation>
    </message>
    <message>
        <source>Texts from which NUL characters were removed: %1</source>
        <translation>Texte, aus denen NUL-Zeichen entfernt wurden: %1</translation>
    </message>
    <message>
        <source>Unfiled questions</source>
        <translation>Nicht zugeordnete Fragen</translation>
    </message>
    <message>
        <source>Topic missing from the archive</source>
        <translation>Thema fehlt im Archiv</translation>
    </message>
    <message>
        <source>Subtopic missing from the archive</source>
        <translation>Unterthema fehlt im Archiv</translation>
    </message>
</context>
<context>
    <name>cMoodleImport</name>
    <message>
        <source>the file declares a document type (&lt;!DOCTYPE&gt;), which Quizloom does not read: nothing in it is fetched or expanded</source>
        <translation>die Datei erklärt einen Dokumenttyp (&lt;!DOCTYPE&gt;), den Quizloom nicht liest: nichts darin wird geholt oder ersetzt</translation>
    </message>
    <message>
        <source>the file refers to the entity &amp;%1; which Quizloom does not expand</source>
        <translation>die Datei verweist auf die Entität &amp;%1; die Quizloom nicht ersetzt</translation>
    </message>
    <message>
        <source>elements are nested too deeply</source>
        <translation>Elemente sind zu tief verschachtelt</translation>
    </message>
    <message>
        <source>the file ends inside an element</source>
        <translation>die Datei endet innerhalb eines Elements</translation>
    </message>
    <message>
        <source>line %1: </source>
        <translation>Zeile %1: </translation>
    </message>
    <message>
        <source>%1 is longer than Quizloom takes</source>
        <translation>%1 ist länger, als Quizloom annimmt</translation>
    </message>
    <message>
        <source>the file cannot be read: %1</source>
        <translation>die Datei lässt sich nicht lesen: %1</translation>
    </message>
    <message>
        <source>a category</source>
        <translation>eine Kategorie</translation>
    </message>
    <message>
        <source>Questions Not Imported: %1 (%2)</source>
        <translation>Nicht importierte Fragen: %1 (%2)</translation>
    </message>
    <message>
        <source>not enough space left for the pictures</source>
        <translation>nicht genug freier Platz für die Bilder</translation>
    </message>
    <message>
        <source>%1 whose picture is too large</source>
        <translation>%1 mit zu großem Bild</translation>
    </message>
    <message>
        <source>%1 whose picture is not JPEG, PNG or GIF</source>
        <translation>%1 mit einem Bild, das weder JPEG noch PNG noch GIF ist</translation>
    </message>
    <message>
        <source>%1 whose picture does not decode</source>
        <translation>%1 mit einem Bild, das sich nicht dekodieren lässt</translation>
    </message>
    <message>
        <source>a question&apos;s name</source>
        <translation>der Name einer Frage</translation>
    </message>
    <message>
        <source>a question&apos;s text</source>
        <translation>der Text einer Frage</translation>
    </message>
    <message>
        <source>an answer</source>
        <translation>eine Antwort</translation>
    </message>
    <message>
        <source>question without a type</source>
        <translation>Frage ohne Typ</translation>
    </message>
    <message>
        <source>%1 without a fully correct answer</source>
        <translation>%1 ohne vollständig richtige Antwort</translation>
    </message>
    <message>
        <source>none of the file&apos;s questions has a single short answer</source>
        <translation>keine Frage der Datei hat eine einzelne Kurzantwort</translation>
    </message>
    <message>
        <source>none of the file&apos;s questions has a single short answer (%1)</source>
        <translation>keine Frage der Datei hat eine einzelne Kurzantwort (%1)</translation>
    </message>
</context>
<context>
    <name>cWorkFolder</name>
    <message>
        <source>cannot make a working folder in %1</source>
        <translation>in %1 lässt sich kein Arbeitsordner anlegen</translation>
    </message>
    <message>
        <source>cannot lock %1</source>
        <translation>%1 lässt sich nicht sperren</translation>
    </message>
    <message>
        <source>cannot name %1</source>
        <translation>%1 lässt sich nicht benennen</translation>
    </message>
</context>
<context>
    <name>cZip</name>
    <message>
        <source>write failed: %1</source>
        <translation>Schreiben fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>There is a problem creating this export file.  Please try again.</source>
        <translation>Beim Erstellen dieser Exportdatei gibt es ein Problem.  Bitte versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>Export Error</source>
        <translation>Fehler beim Export</translation>
    </message>
    <message>
        <source>Error %1 (%2) in procedure AddFilesToZip of Modulo di classe clsZip</source>
        <translation>Fehler %1 (%2) in der Prozedur AddFilesToZip des Klassenmoduls clsZip</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>%1 lässt sich nicht schreiben</translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation>%1 lässt sich nicht lesen</translation>
    </message>
    <message>
        <source>cannot put the archive in place: %1</source>
        <translation>das Archiv lässt sich nicht an seinen Platz legen: %1</translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation>%1 lässt sich nicht anlegen</translation>
    </message>
    <message>
        <source>cannot write the archive: %1</source>
        <translation>das Archiv lässt sich nicht schreiben: %1</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 lässt sich nicht lesen: %2</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>progress display failed</source>
        <translation>die Fortschrittsanzeige schlug fehl</translation>
    </message>
    <message>
        <source>not a readable zip archive: %1</source>
        <translation>kein lesbares Zip-Archiv: %1</translation>
    </message>
    <message>
        <source>too many entries</source>
        <translation>zu viele Einträge</translation>
    </message>
    <message>
        <source>unreadable entry</source>
        <translation>unlesbarer Eintrag</translation>
    </message>
    <message>
        <source>refused entry name: %1</source>
        <translation>abgelehnter Eintragsname: %1</translation>
    </message>
    <message>
        <source>refused link or special file: %1</source>
        <translation>abgelehnter Verweis oder Spezialdatei: %1</translation>
    </message>
    <message>
        <source>refused encrypted entry: %1</source>
        <translation>abgelehnter verschlüsselter Eintrag: %1</translation>
    </message>
    <message>
        <source>refused compression method of %1</source>
        <translation>abgelehntes Kompressionsverfahren von %1</translation>
    </message>
    <message>
        <source>too large: %1</source>
        <translation>zu groß: %1</translation>
    </message>
    <message>
        <source>duplicate entry name: %1</source>
        <translation>doppelter Eintragsname: %1</translation>
    </message>
    <message>
        <source>not enough space to unpack</source>
        <translation>nicht genug Platz zum Entpacken</translation>
    </message>
    <message>
        <source>cannot create a file in %1: %2</source>
        <translation>in %1 lässt sich keine Datei anlegen: %2</translation>
    </message>
    <message>
        <source>too large</source>
        <translation>zu groß</translation>
    </message>
    <message>
        <source>larger than declared</source>
        <translation>größer als angegeben</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>shorter than declared</source>
        <translation>kürzer als angegeben</translation>
    </message>
    <message>
        <source>damaged entry</source>
        <translation>beschädigter Eintrag</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>Quizloom
Version %1

A question bank and slide builder for teachers.

Copyright (C) 2026 %2. All rights reserved.</source>
        <translation>Quizloom
Version %1

Fragenbank und Foliengenerator für Lehrkräfte.

Copyright (C) 2026 %2. Alle Rechte vorbehalten.</translation>
    </message>
</context>
<context>
    <name>frmAddNewQuestion</name>
    <message>
        <source>Add New Question</source>
        <translation>Neue Frage hinzufügen</translation>
    </message>
    <message>
        <source>T&amp;opic:</source>
        <translation>&amp;Thema:</translation>
    </message>
    <message>
        <source>Subtop&amp;ic:</source>
        <translation>Untert&amp;hema:</translation>
    </message>
    <message>
        <source>&amp;Answer:</source>
        <translation>&amp;Antwort:</translation>
    </message>
    <message>
        <source>New &amp;Topic and Subtopic</source>
        <translation>+ Thema u&amp;nd Unterthema</translation>
    </message>
    <message>
        <source>New Su&amp;btopic</source>
        <translation>+ Unterthe&amp;ma</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>Picture Controls</source>
        <translation>Bild bearbeiten</translation>
    </message>
    <message>
        <source>C&amp;rop</source>
        <translation>&amp;Zuschneiden</translation>
    </message>
    <message>
        <source>&amp;Erase</source>
        <translation>&amp;Radieren</translation>
    </message>
    <message>
        <source>Enter Te&amp;xt</source>
        <translation>Te&amp;xt eingeben</translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move &amp;Left</source>
        <translation>Nach &amp;links</translation>
    </message>
    <message>
        <source>Ce&amp;nter</source>
        <translation>Zentr&amp;ieren</translation>
    </message>
    <message>
        <source>Move Ri&amp;ght</source>
        <translation>Nach r&amp;echts</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>Question picture area</source>
        <translation>Bildbereich der Frage</translation>
    </message>
    <message>
        <source>Question picture</source>
        <translation>Bild der Frage</translation>
    </message>
    <message>
        <source>Scroll the picture up and down</source>
        <translation>Bild nach oben und unten verschieben</translation>
    </message>
    <message>
        <source>Scroll the picture left and right</source>
        <translation>Bild nach links und rechts verschieben</translation>
    </message>
    <message>
        <source>&amp;Paste Screenshot</source>
        <translation>Bildschirmfoto ein&amp;fügen</translation>
    </message>
    <message>
        <source>Type PrintScreen on keyboard for screen capture</source>
        <translation>Für ein Bildschirmfoto die Taste „Druck“ drücken</translation>
    </message>
    <message>
        <source>Click and hold to draw frames around what you want to edit</source>
        <translation>Mit gedrückter Maustaste einen Rahmen um den zu bearbeitenden Teil ziehen</translation>
    </message>
    <message>
        <source>This question has not been saved. Close the window and discard it?</source>
        <translation>Diese Frage wurde nicht gespeichert. Fenster schließen und die Frage verwerfen?</translation>
    </message>
    <message>
        <source>Discard Question?</source>
        <translation>Frage verwerfen?</translation>
    </message>
    <message>
        <source>A question needs to be copied before it can be pasted.</source>
        <translation>Eine Frage muss erst kopiert werden, bevor sie eingefügt werden kann.</translation>
    </message>
    <message>
        <source>Paste Error</source>
        <translation>Fehler beim Einfügen</translation>
    </message>
    <message>
        <source>Are you sure you want to save this  question?</source>
        <translation>Möchten Sie diese Frage wirklich speichern?</translation>
    </message>
    <message>
        <source>Save?</source>
        <translation>Speichern?</translation>
    </message>
    <message>
        <source>Cannot save because Answer is a required field.</source>
        <translation>Speichern nicht möglich: Die Antwort ist ein Pflichtfeld.</translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation>Fehler beim Speichern</translation>
    </message>
    <message>
        <source>Cannot save because the picture of the question is missing.  Please paste a picture before saving.</source>
        <translation>Speichern nicht möglich: Das Bild der Frage fehlt.  Bitte fügen Sie vor dem Speichern ein Bild ein.</translation>
    </message>
    <message>
        <source>This picture is too large to be saved whole: %1 x %2 pixels.
A question picture holds at most %3 pixels, and at most %4 on a side.
Save only its top-left part, %5 x %6 pixels?</source>
        <translation>Dieses Bild ist zu groß, um es ganz zu speichern: %1 x %2 Pixel.
Das Bild einer Frage hat höchstens %3 Pixel und höchstens %4 an einer Seite.
Nur den Teil oben links speichern, %5 x %6 Pixel?</translation>
    </message>
    <message>
        <source>There was an error saving the changes for this question.</source>
        <translation>Beim Speichern der Änderungen an dieser Frage ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>The question was saved successfully.</source>
        <translation>Die Frage wurde gespeichert.</translation>
    </message>
    <message>
        <source>Question Saved</source>
        <translation>Frage gespeichert</translation>
    </message>
</context>
<context>
    <name>frmAssessment</name>
    <message>
        <source>Create &amp;PowerPoints</source>
        <translation>&amp;PowerPoints erstellen</translation>
    </message>
    <message>
        <source>&amp;Manage Assessments</source>
        <translation>Prüfungen &amp;verwalten</translation>
    </message>
    <message>
        <source>E&amp;xport Assessment</source>
        <translation>Prüfung e&amp;xportieren</translation>
    </message>
    <message>
        <source>&amp;Import Assessment</source>
        <translation>Prüfung &amp;importieren</translation>
    </message>
    <message>
        <source>T&amp;utorial Videos</source>
        <translation>&amp;Tutorial-Videos</translation>
    </message>
    <message>
        <source>A&amp;bout</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Prefer Questions Not Used Recently...</source>
        <translation>&amp;Zuletzt nicht verwendete Fragen bevorzugen...</translation>
    </message>
    <message>
        <source>Password for the question bank on the server:</source>
        <translation>Passwort für die Fragenbank auf dem Server:</translation>
    </message>
    <message>
        <source>The server did not accept that password. %1</source>
        <translation>Der Server hat dieses Passwort nicht angenommen. %1</translation>
    </message>
    <message>
        <source>Question Bank</source>
        <translation>Fragenbank</translation>
    </message>
    <message>
        <source>Error:  Database not found</source>
        <translation>Fehler:  Datenbank nicht gefunden</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Prefer Questions Not Used Recently</source>
        <translation>Zuletzt nicht verwendete Fragen bevorzugen</translation>
    </message>
    <message>
        <source>Prefer questions not used in how many of the assessment&apos;s most recent decks? 0 draws every question alike.</source>
        <translation>Fragen bevorzugen, die in wie vielen der letzten Präsentationen dieser Prüfung nicht vorkamen? Bei 0 werden alle Fragen gleich gezogen.</translation>
    </message>
    <message>
        <source>Please enter a whole number from 0 to %1.</source>
        <translation>Bitte geben Sie eine ganze Zahl von 0 bis %1 ein.</translation>
    </message>
</context>
<context>
    <name>frmEditQuestion</name>
    <message>
        <source>Edit Question</source>
        <translation>Frage ändern</translation>
    </message>
    <message>
        <source>&amp;Topic:</source>
        <translation>&amp;Thema:</translation>
    </message>
    <message>
        <source>S&amp;ubtopic:</source>
        <translation>&amp;Unterthema:</translation>
    </message>
    <message>
        <source>&amp;Answer:</source>
        <translation>&amp;Antwort:</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>Cannot save because Answer is a required field.</source>
        <translation>Speichern nicht möglich: Die Antwort ist ein Pflichtfeld.</translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation>Fehler beim Speichern</translation>
    </message>
    <message>
        <source>Are you sure you want to save these changes to this question?</source>
        <translation>Möchten Sie die Änderungen an dieser Frage wirklich speichern?</translation>
    </message>
    <message>
        <source>Save?</source>
        <translation>Speichern?</translation>
    </message>
    <message>
        <source>The question was saved successfully.</source>
        <translation>Die Frage wurde gespeichert.</translation>
    </message>
    <message>
        <source>Question Saved</source>
        <translation>Frage gespeichert</translation>
    </message>
    <message>
        <source>There was an error saving the changes for this question.</source>
        <translation>Beim Speichern der Änderungen an dieser Frage ist ein Fehler aufgetreten.</translation>
    </message>
</context>
<context>
    <name>frmExport</name>
    <message>
        <source>&amp;Assessment to Export:</source>
        <translation>&amp;Zu exportierende Prüfung:</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message>
        <source>Exporting may take a couple of minutes.</source>
        <translation>Der Export kann einige Minuten dauern.</translation>
    </message>
    <message>
        <source>Export Error</source>
        <translation>Fehler beim Export</translation>
    </message>
    <message>
        <source>Export was successful.</source>
        <translation>Der Export war erfolgreich.</translation>
    </message>
    <message>
        <source>Export Complete</source>
        <translation>Export abgeschlossen</translation>
    </message>
    <message>
        <source>Export was aborted because one of the questions is missing a picture file.  Please go to Manage Assessments and delete that question.</source>
        <translation>Der Export wurde abgebrochen, weil einer der Fragen die Bilddatei fehlt.  Bitte löschen Sie diese Frage unter „Prüfungen verwalten“.</translation>
    </message>
    <message>
        <source>File Missing</source>
        <translation>Datei fehlt</translation>
    </message>
    <message>
        <source>There was an error creating this export file.</source>
        <translation>Beim Erstellen dieser Exportdatei ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Export was aborted because one of the questions is missing a picture file.  Please go to Manage Assessments and delete that question.
%1.</source>
        <translation>Der Export wurde abgebrochen, weil einer der Fragen die Bilddatei fehlt.  Bitte löschen Sie diese Frage unter „Prüfungen verwalten“.
%1.</translation>
    </message>
    <message>
        <source>Zip Files (*.zip)</source>
        <translation>Zip-Dateien (*.zip)</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 ist schon vorhanden.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Confirm Save As</source>
        <translation>Speichern unter bestätigen</translation>
    </message>
    <message>
        <source>Packing the archive...</source>
        <translation>Das Archiv wird gepackt...</translation>
    </message>
    <message>
        <source>Writing the questions...</source>
        <translation>Die Fragen werden geschrieben...</translation>
    </message>
</context>
<context>
    <name>frmImport</name>
    <message>
        <source>Assessment Name</source>
        <translation>Name der Prüfung</translation>
    </message>
    <message>
        <source>Import was successful.</source>
        <translation>Der Import war erfolgreich.</translation>
    </message>
    <message>
        <source>Topics Imported: %1</source>
        <translation>Importierte Themen: %1</translation>
    </message>
    <message>
        <source>Subtopics Imported: %1</source>
        <translation>Importierte Unterthemen: %1</translation>
    </message>
    <message>
        <source>Questions Imported: %1</source>
        <translation>Importierte Fragen: %1</translation>
    </message>
    <message>
        <source>There was an error importing the file.</source>
        <translation>Beim Importieren der Datei ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Import Error</source>
        <translation>Fehler beim Import</translation>
    </message>
    <message>
        <source>Impo&amp;rt</source>
        <translation>Impo&amp;rtieren</translation>
    </message>
    <message>
        <source>Importing may take a couple of minutes.</source>
        <translation>Der Import kann einige Minuten dauern.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Zip Files (*.zip)</source>
        <translation>Zip-Dateien (*.zip)</translation>
    </message>
    <message>
        <source>Import Complete</source>
        <translation>Import abgeschlossen</translation>
    </message>
    <message>
        <source>What do you want to call the import assessment?</source>
        <translation>Wie soll die importierte Prüfung heißen?</translation>
    </message>
    <message>
        <source>That assessment name already exists.  Please enter another assessment name.</source>
        <translation>Eine Prüfung mit diesem Namen gibt es schon.  Bitte geben Sie einen anderen Namen ein.</translation>
    </message>
    <message>
        <source>This file does not appear to be a compatiable export file.  Import will be aborted.</source>
        <translation>Diese Datei scheint keine passende Exportdatei zu sein.  Der Import wird abgebrochen.</translation>
    </message>
    <message>
        <source>Importing the questions...</source>
        <translation>Die Fragen werden importiert...</translation>
    </message>
    <message>
        <source>Unpacking the archive...</source>
        <translation>Das Archiv wird entpackt...</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Assessments</source>
        <translation>Prüfungen</translation>
    </message>
    <message>
        <source>Topics</source>
        <translation>Themen</translation>
    </message>
    <message>
        <source>&amp;Select All</source>
        <translation>Alle &amp;wählen</translation>
    </message>
    <message>
        <source>&amp;Clear All</source>
        <translation>&amp;Keine wählen</translation>
    </message>
    <message>
        <source>S&amp;elect All Subtopics</source>
        <translation>Alle &amp;Unterthemen wählen</translation>
    </message>
    <message>
        <source>SubTopics</source>
        <translation>Unterthemen</translation>
    </message>
    <message>
        <source>Se&amp;lect All</source>
        <translation>A&amp;lle wählen</translation>
    </message>
    <message>
        <source>Cle&amp;ar All</source>
        <translation>Keine wä&amp;hlen</translation>
    </message>
    <message>
        <source>Select Questions</source>
        <translation>Fragen auswählen</translation>
    </message>
    <message>
        <source>Include Topic on Slides</source>
        <translation>Thema auf den Folien</translation>
    </message>
    <message>
        <source>Include Answer Key</source>
        <translation>Lösungen anhängen</translation>
    </message>
    <message>
        <source>PowerPoint Questions Needed</source>
        <translation>Fragen für die PowerPoint</translation>
    </message>
    <message>
        <source>Number of  &amp;Questions:</source>
        <translation>Anzahl der &amp;Fragen:</translation>
    </message>
    <message>
        <source>Crea&amp;te PowerPoint</source>
        <translation>PowerPoint &amp;erstellen</translation>
    </message>
    <message>
        <source>Questions Selected:</source>
        <translation>Ausgewählte Fragen:</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>PowerPoint</source>
        <translation>PowerPoint</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>both</source>
        <translation>beides</translation>
    </message>
    <message>
        <source>PDF: a printable test sheet of the same questions, then its answer key</source>
        <translation>PDF: ein druckbarer Testbogen mit denselben Fragen, danach die Lösungen</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Klassisch</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Bildfüllend</translation>
    </message>
    <message>
        <source>Fit: each picture fills its slide</source>
        <translation>Bildfüllend: jedes Bild füllt seine Folie</translation>
    </message>
    <message>
        <source>Answers in speaker &amp;notes</source>
        <translation>Antworten in den &amp;Notizen</translation>
    </message>
    <message>
        <source>&amp;Deck:</source>
        <translation>&amp;Dokument:</translation>
    </message>
    <message>
        <source>La&amp;yout:</source>
        <translation>&amp;Gestaltung:</translation>
    </message>
    <message>
        <source>%1 (%2 of %3 topics)</source>
        <translation>%1 (%2 von %3 Unterthemen)</translation>
    </message>
    <message>
        <source>There are no questions selected.</source>
        <translation>Es sind keine Fragen ausgewählt.</translation>
    </message>
    <message>
        <source>No Questions</source>
        <translation>Keine Fragen</translation>
    </message>
    <message>
        <source>Please enter a number for the number of questions.</source>
        <translation>Bitte geben Sie für die Anzahl der Fragen eine Zahl ein.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Invalid number of questions.</source>
        <translation>Ungültige Anzahl von Fragen.</translation>
    </message>
    <message>
        <source>Building the presentation...</source>
        <translation>Die Präsentation wird erstellt...</translation>
    </message>
    <message>
        <source>Making the test sheet...</source>
        <translation>Der Testbogen wird erstellt...</translation>
    </message>
</context>
<context>
    <name>frmManage</name>
    <message>
        <source>Assessments</source>
        <translation>Prüfungen</translation>
    </message>
    <message>
        <source>Create New &amp;Assessment</source>
        <translation>Neue Prüfung &amp;anlegen</translation>
    </message>
    <message>
        <source>&amp;Delete Assessment</source>
        <translation>Prüfung &amp;löschen</translation>
    </message>
    <message>
        <source>Add &amp;New Question</source>
        <translation>&amp;Neue Frage hinzufügen</translation>
    </message>
    <message>
        <source>Find answer or topic</source>
        <translation>Antwort oder Thema</translation>
    </message>
    <message>
        <source>Find a question of this assessment by its answer, topic or subtopic (Enter: next)</source>
        <translation>Eine Frage dieser Prüfung nach ihrer Antwort, ihrem Thema oder Unterthema suchen (Eingabetaste: nächste)</translation>
    </message>
    <message>
        <source>Previous question found</source>
        <translation>Vorherige gefundene Frage</translation>
    </message>
    <message>
        <source>Next question found</source>
        <translation>Nächste gefundene Frage</translation>
    </message>
    <message>
        <source>Topics</source>
        <translation>Themen</translation>
    </message>
    <message>
        <source>C&amp;reate New Topic</source>
        <translation>Neues Th&amp;ema</translation>
    </message>
    <message>
        <source>De&amp;lete Topic</source>
        <translation>Thema lösc&amp;hen</translation>
    </message>
    <message>
        <source>Subtopics</source>
        <translation>Unterthemen</translation>
    </message>
    <message>
        <source>Create New &amp;Subtopic</source>
        <translation>Neues &amp;Unterthema</translation>
    </message>
    <message>
        <source>Delete Subtopi&amp;c</source>
        <translation>Unterthema lö&amp;schen</translation>
    </message>
    <message>
        <source>Questions</source>
        <translation>Fragen</translation>
    </message>
    <message>
        <source>Question picture</source>
        <translation>Bild der Frage</translation>
    </message>
    <message>
        <source>Pre&amp;vious Questions</source>
        <translation>Vo&amp;rherige Frage</translation>
    </message>
    <message>
        <source>Next &amp;Question</source>
        <translation>Nächste &amp;Frage</translation>
    </message>
    <message>
        <source>&amp;Edit Question</source>
        <translation>Frage än&amp;dern</translation>
    </message>
    <message>
        <source>Dele&amp;te Question</source>
        <translation>Fra&amp;ge löschen</translation>
    </message>
    <message>
        <source>Please enter the name of the new assessment.</source>
        <translation>Bitte geben Sie den Namen der neuen Prüfung ein.</translation>
    </message>
    <message>
        <source>New Assessment Name</source>
        <translation>Name der neuen Prüfung</translation>
    </message>
    <message>
        <source>%1 successfully added.</source>
        <translation>%1 wurde angelegt.</translation>
    </message>
    <message>
        <source>New Assessment Added</source>
        <translation>Neue Prüfung angelegt</translation>
    </message>
    <message>
        <source>There was an error adding this assessment.</source>
        <translation>Beim Anlegen dieser Prüfung ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Are you sure that you want to delete this assessment library.  Selecting Yes will completely remove this assessment from the system.</source>
        <translation>Möchten Sie diese Prüfung wirklich löschen?  Mit „Ja“ verschwindet diese Prüfung ganz aus dem System.</translation>
    </message>
    <message>
        <source>Delete Assessment?</source>
        <translation>Prüfung löschen?</translation>
    </message>
    <message>
        <source>The assessment was successfully deleted.</source>
        <translation>Die Prüfung wurde gelöscht.</translation>
    </message>
    <message>
        <source>Assessment Deleted</source>
        <translation>Prüfung gelöscht</translation>
    </message>
    <message>
        <source>There was an error deleting this assessment.</source>
        <translation>Beim Löschen dieser Prüfung ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Cannot add a question until a topic and subtopic has been created.</source>
        <translation>Eine Frage lässt sich erst hinzufügen, wenn ein Thema und ein Unterthema angelegt sind.</translation>
    </message>
    <message>
        <source>Add Error</source>
        <translation>Fehler beim Hinzufügen</translation>
    </message>
    <message>
        <source>Cannot add a Topic until an Assessment has been created.</source>
        <translation>Ein Thema lässt sich erst anlegen, wenn eine Prüfung angelegt ist.</translation>
    </message>
    <message>
        <source>Please enter the name of the new topic.</source>
        <translation>Bitte geben Sie den Namen des neuen Themas ein.</translation>
    </message>
    <message>
        <source>New Topic Name</source>
        <translation>Name des neuen Themas</translation>
    </message>
    <message>
        <source>New Topic Added</source>
        <translation>Neues Thema angelegt</translation>
    </message>
    <message>
        <source>There was an error adding this topic.</source>
        <translation>Beim Anlegen dieses Themas ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Cannot delete a topic that has subtopics.  You must delete delete all subtopics first.</source>
        <translation>Ein Thema mit Unterthemen lässt sich nicht löschen.  Löschen Sie zuerst alle Unterthemen.</translation>
    </message>
    <message>
        <source>Delete Error</source>
        <translation>Fehler beim Löschen</translation>
    </message>
    <message>
        <source>Are you sure that you want to delete this topic?</source>
        <translation>Möchten Sie dieses Thema wirklich löschen?</translation>
    </message>
    <message>
        <source>Delete Topic?</source>
        <translation>Thema löschen?</translation>
    </message>
    <message>
        <source>The topic was deleted successfully.</source>
        <translation>Das Thema wurde gelöscht.</translation>
    </message>
    <message>
        <source>Topic Deleted</source>
        <translation>Thema gelöscht</translation>
    </message>
    <message>
        <source>There was an error deleting this topic.</source>
        <translation>Beim Löschen dieses Themas ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Cannot add a Subtopic until an Assessment has been created.</source>
        <translation>Ein Unterthema lässt sich erst anlegen, wenn eine Prüfung angelegt ist.</translation>
    </message>
    <message>
        <source>Please enter the name of the new subtopic.</source>
        <translation>Bitte geben Sie den Namen des neuen Unterthemas ein.</translation>
    </message>
    <message>
        <source>You cannot delete a subtopic that has questions associated with it.  The questions for this subtopic need to be changed to another subtopic or deleted.</source>
        <translation>Ein Unterthema mit Fragen lässt sich nicht löschen.  Die Fragen dieses Unterthemas müssen erst einem anderen Unterthema zugeordnet oder gelöscht werden.</translation>
    </message>
    <message>
        <source>Are you sure that you want to delete this subtopic?</source>
        <translation>Möchten Sie dieses Unterthema wirklich löschen?</translation>
    </message>
    <message>
        <source>Delete Subtopic?</source>
        <translation>Unterthema löschen?</translation>
    </message>
    <message>
        <source>The Subtopic was deleted successfully.</source>
        <translation>Das Unterthema wurde gelöscht.</translation>
    </message>
    <message>
        <source>Subtopic Deleted</source>
        <translation>Unterthema gelöscht</translation>
    </message>
    <message>
        <source>There was an error deleting this subtopic.</source>
        <translation>Beim Löschen dieses Unterthemas ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Questions: %1</source>
        <translation>Fragen: %1</translation>
    </message>
    <message>
        <source>Last used: %1</source>
        <translation>Zuletzt verwendet: %1</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <comment>date format</comment>
        <translation>dd.MM.yyyy</translation>
    </message>
    <message>
        <source>Last in a deck on %1</source>
        <translation>Zuletzt in einer Präsentation am %1</translation>
    </message>
    <message>
        <source>yyyy-MM-dd HH:mm</source>
        <comment>date and time format</comment>
        <translation>dd.MM.yyyy HH:mm</translation>
    </message>
    <message>
        <source>The picture of question %1 is too large to show: %2. Please delete this question.</source>
        <translation>Das Bild der Frage %1 ist zu groß, um es zu zeigen: %2. Bitte löschen Sie diese Frage.</translation>
    </message>
    <message>
        <source>Picture Too Large</source>
        <translation>Bild zu groß</translation>
    </message>
    <message>
        <source>The picture file is missing from this picture.  Please delete this question.</source>
        <translation>Die Bilddatei dieser Frage fehlt.  Bitte löschen Sie diese Frage.</translation>
    </message>
    <message>
        <source>File Missing</source>
        <translation>Datei fehlt</translation>
    </message>
    <message>
        <source>Answer: %1</source>
        <translation>Antwort: %1</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Are you sure that you want to delete this question?</source>
        <translation>Möchten Sie diese Frage wirklich löschen?</translation>
    </message>
    <message>
        <source>Delete Question?</source>
        <translation>Frage löschen?</translation>
    </message>
    <message>
        <source>Question deleted successfully.</source>
        <translation>Die Frage wurde gelöscht.</translation>
    </message>
    <message>
        <source>Question Deleted</source>
        <translation>Frage gelöscht</translation>
    </message>
    <message>
        <source>There was an error in deleting the question.</source>
        <translation>Beim Löschen der Frage ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>No question of this assessment matches &quot;%1&quot;.</source>
        <translation>Keine Frage dieser Prüfung passt zu „%1“.</translation>
    </message>
    <message>
        <source>Not Found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Added by %1 on %2</source>
        <translation>Hinzugefügt von %1 am %2</translation>
    </message>
    <message>
        <source>Changed by %1 on %2</source>
        <translation>Geändert von %1 am %2</translation>
    </message>
</context>
<context>
    <name>frmNewInfo</name>
    <message>
        <source>New Topic and Subtopic</source>
        <translation>Neues Thema und Unterthema</translation>
    </message>
    <message>
        <source>New &amp;Topic:</source>
        <translation>&amp;Thema:</translation>
    </message>
    <message>
        <source>New S&amp;ubtopic:</source>
        <translation>&amp;Unterthema:</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>You need to enter a topic and subtopic before saving.</source>
        <translation>Geben Sie vor dem Speichern ein Thema und ein Unterthema ein.</translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation>Fehler beim Speichern</translation>
    </message>
    <message>
        <source>Saved successfully.</source>
        <translation>Gespeichert.</translation>
    </message>
    <message>
        <source>New Info Added</source>
        <translation>Neue Angaben angelegt</translation>
    </message>
    <message>
        <source>There was an error adding this topic.</source>
        <translation>Beim Anlegen dieses Themas ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>frmPictureText</name>
    <message>
        <source>Create Text</source>
        <translation>Text erstellen</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>Font Style</source>
        <translation>Schriftschnitt</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>&amp;Fett</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>&amp;Kursiv</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>&amp;Unterstrichen</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>&amp;Add Text</source>
        <translation>Text &amp;hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>&amp;Text to Add:</source>
        <translation>Hinzuzufügender &amp;Text:</translation>
    </message>
    <message>
        <source>Sample Message</source>
        <translation>Beispieltext</translation>
    </message>
    <message>
        <source>Please enter the text you would like to add.</source>
        <translation>Bitte geben Sie den Text ein, der hinzugefügt werden soll.</translation>
    </message>
    <message>
        <source>Missing Text</source>
        <translation>Text fehlt</translation>
    </message>
</context>
<context>
    <name>frmSelect</name>
    <message>
        <source>One of the questions you have selected is missing the picture file.  Please go to Manage Assessments and delete the question that is missing the picture file.</source>
        <translation>Einer der ausgewählten Fragen fehlt die Bilddatei.  Bitte löschen Sie unter „Prüfungen verwalten“ die Frage, der die Bilddatei fehlt.</translation>
    </message>
    <message>
        <source>Select Questions</source>
        <translation>Fragen auswählen</translation>
    </message>
    <message>
        <source>Question picture</source>
        <translation>Bild der Frage</translation>
    </message>
    <message>
        <source>&amp;Include</source>
        <translation>&amp;Aufnehmen</translation>
    </message>
    <message>
        <source>&amp;Exclude</source>
        <translation>&amp;Weglassen</translation>
    </message>
    <message>
        <source>C&amp;reate</source>
        <translation>&amp;Erstellen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>Include this question (I)</source>
        <translation>Diese Frage aufnehmen (A)</translation>
    </message>
    <message>
        <source>Leave this question out (E)</source>
        <translation>Diese Frage weglassen (W)</translation>
    </message>
    <message>
        <source>I</source>
        <comment>the key that includes the question on show</comment>
        <translation>A</translation>
    </message>
    <message>
        <source>E</source>
        <comment>the key that excludes the question on show</comment>
        <translation>W</translation>
    </message>
    <message>
        <source>Take back the last Include or Exclude (Ctrl+Z)</source>
        <translation>Letztes Aufnehmen oder Weglassen zurücknehmen (Strg+Z)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The picture of question %1 is too large to show: %2. Please go to Manage Assessments and delete that question.</source>
        <translation>Das Bild der Frage %1 ist zu groß, um es zu zeigen: %2. Bitte löschen Sie diese Frage unter „Prüfungen verwalten“.</translation>
    </message>
    <message>
        <source>Picture Too Large</source>
        <translation>Bild zu groß</translation>
    </message>
    <message>
        <source>File Missing</source>
        <translation>Datei fehlt</translation>
    </message>
    <message>
        <source>Answer: %1</source>
        <translation>Antwort: %1</translation>
    </message>
    <message>
        <source>Questions Selected: %1</source>
        <translation>Ausgewählte Fragen: %1</translation>
    </message>
    <message>
        <source>Questions Left to View: %1</source>
        <translation>Noch anzusehende Fragen: %1</translation>
    </message>
</context>
<context>
    <name>frmTutorial</name>
    <message>
        <source>Visit the following link to obtain access to several tutorial videos on how to use Quizloom software.</source>
        <translation>Unter der folgenden Adresse finden Sie mehrere Videos, die zeigen, wie man mit Quizloom arbeitet.</translation>
    </message>
</context>
<context>
    <name>modMain</name>
    <message>
        <source>Database Error</source>
        <translation>Datenbankfehler</translation>
    </message>
    <message>
        <source>There was an error loading the assessments.</source>
        <translation>Beim Laden der Prüfungen ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>There was an error loading the topics.</source>
        <translation>Beim Laden der Themen ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>There was an error loading the subtopics.</source>
        <translation>Beim Laden der Unterthemen ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>There was an error loading the questions.</source>
        <translation>Beim Laden der Fragen ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Error updating history information.</source>
        <translation>Fehler beim Aktualisieren des Verlaufs.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
</TS>
