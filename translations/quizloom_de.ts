<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Anki</name>
    <message>
        <source>Anki Package (*.apkg)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ArchiveText</name>
    <message>
        <source>A file marked as UTF-8 is not UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type mismatch: &quot;%1&quot; is not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unterminated text field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Malformed text field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input past end of file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong number of fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing field</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BankWrites</name>
    <message>
        <source>You may only read this question bank; the server refused the change.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeckBuilder</name>
    <message>
        <source>The creation of the powerpoint has been aborted because one of the questions selected is missing a picture file. Please go to Manage Assessments and delete that questions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture of question %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture of question %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer Key (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The presentation could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The creation of the powerpoint has been aborted because the picture of question %1 is too large: %2. Please go to Manage Assessments and delete that question.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture Too Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The presentation could not be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The presentation could not be created. %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExactTexts</name>
    <message>
        <source>cannot open %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a plain file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Exchange</name>
    <message>
        <source>Some texts were read from the archive&apos;s Windows files, which hold ? in place of the characters they cannot carry.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture of question %1 is missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture of question %1 is not usable: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The export file could not be written. The disk may be full or not writable.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FirstStart</name>
    <message>
        <source>There was an error importing the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The question bank has no assessment yet. Import the sample assessment to see how Quizloom works?

Your own questions come from Manage Assessments (Add New Question) or from Import Assessment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Sample Assessment?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InfoWindow</name>
    <message>
        <source>Web address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tutorial Videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>O&amp;K</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>JpegProbe</name>
    <message>
        <source>no picture in the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 colour channels, neither grey (1), colour (3) nor CMYK (4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>decoding stopped early</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a JPEG file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>decoding failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a link to another file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a plain file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is larger than %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 x %2 pixels, more than the %3 (%4 megapixels) a picture may have</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LibPq</name>
    <message>
        <source>The PostgreSQL client library cannot be loaded: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ModelApplication</name>
    <message>
        <source>The picture file cannot be opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture file cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture file is not a readable JPEG picture: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Moodle</name>
    <message>
        <source>%1 cannot be written as Moodle XML: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The assessment&apos;s name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The topic of question %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The subtopic of question %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The answer of question %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the Moodle XML file could not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not valid UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds the control character %1, which XML cannot carry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Moodle XML (*.xml)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Paths</name>
    <message>
        <source>%1 is not a file name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is the question store; it is never overwritten</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 belongs to the question store; it is never overwritten</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is in the picture folder; nothing is written there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists; use --force to replace it</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PdfHandout</name>
    <message>
        <source>The test sheet could not be made because one of the questions selected is missing a picture file. Please go to Manage Assessments and delete that question.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture file cannot be opened: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture file cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test sheet could not be made because the picture of question %1 is too large: %2. Please go to Manage Assessments and delete that question.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture file is not a readable JPEG picture: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The PDF writer cannot be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The PDF could not be completed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file cannot be saved as %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Sheet Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test sheet has been saved as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture Too Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test sheet could not be saved. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The test sheet could not be saved.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PictureStore</name>
    <message>
        <source>cannot move %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 changed while it was imported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a picture file is a link: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make a temporary picture file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot make a folder for pictures</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PostgresEngine</name>
    <message>
        <source>The session ended while a change was under way; the server rolled the change back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The store gave the new row no key.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Key column missing or not assigned by the server: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Column missing: %1.%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PresentationFile</name>
    <message>
        <source>The file cannot be saved as %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The folder %1 cannot be created</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Presentations cannot be saved in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No free file name in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The presentation cannot be saved in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No free file name for the presentation in %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PresentationViewer</name>
    <message>
        <source>Presentation Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The presentation has been saved as %1, but no presentation program could be started to show it. Please open it from that folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The presentation has been saved as %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The presentation and the test sheet have been saved as %1 and %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgramFolderResolver</name>
    <message>
        <source>Cannot prepare the folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot copy the empty question store: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture folder is a link, not a folder: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture folder is a file, not a folder: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot use the picture folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create the picture folder %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunLock</name>
    <message>
        <source>it changed at every attempt</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>cannot create %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no free temporary name beside %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot flush %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot close %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot rename into %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot flush the disk of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a plain file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk may be full or not writable.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerFailure</name>
    <message>
        <source>The question bank&apos;s server could not be reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to the question bank&apos;s server was lost.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SqliteEngine</name>
    <message>
        <source>The store gave the new row no key.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program folder&apos;s store keeps its pictures in the picture folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Table missing: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has no column %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1.%2 is not a key the store assigns</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Lock file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock file: %1 (process %2 on this computer)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock file: %1 (process %2 on another computer)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lock file: %1 (process %2 on the computer &quot;%3&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quizloom is already running with this program folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already Running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open it here anyway? Only do so if Quizloom no longer runs there.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quizloom cannot take over the lock file of this program folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StoreAddress</name>
    <message>
        <source>The store address cannot be read: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The store address holds a password. Put the password in ~/.pgpass instead.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(a connection string libpq cannot read)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(a server address)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StoreConnection</name>
    <message>
        <source>The question store is not open.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserSettings</name>
    <message>
        <source>The settings file could not be written.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>cArchiveImport</name>
    <message>
        <source>cannot read the free space of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a plain file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is too large for a picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is too large: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a JPEG picture: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not enough space left for the pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture missing: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtopics whose topic is not in the archive: %1 (now in the topic &quot;%2&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Questions whose topic is not in the archive: %1 (now in the topic &quot;%2&quot;)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Questions whose subtopic is not in the archive: %1 (now in the subtopic &quot;%2&quot; of their topic)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Texts from which NUL characters were removed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unfiled questions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Topic missing from the archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtopic missing from the archive</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>cMoodleImport</name>
    <message>
        <source>cannot read the free space of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file declares a document type (&lt;!DOCTYPE&gt;), which Quizloom does not read: nothing in it is fetched or expanded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file refers to the entity &amp;%1; which Quizloom does not expand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>elements are nested too deeply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file ends inside an element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is longer than Quizloom takes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file cannot be read: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a category</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Questions Not Imported: %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not enough space left for the pictures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 whose picture is too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 whose picture is not JPEG, PNG or GIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 whose picture does not decode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a question&apos;s name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a question&apos;s text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>an answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>question without a type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 without a fully correct answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none of the file&apos;s questions has a single short answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>none of the file&apos;s questions has a single short answer (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>cWorkFolder</name>
    <message>
        <source>cannot make a working folder in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot lock %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot name %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>cZip</name>
    <message>
        <source>write failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is a problem creating this export file.  Please try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error %1 (%2) in procedure AddFilesToZip of Modulo di classe clsZip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot read %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot put the archive in place: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot open the new archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>progress display failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not a readable zip archive: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too many entries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unreadable entry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused entry name: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused link or special file: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused encrypted entry: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused compression method of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too large: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>duplicate entry name: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not enough space to unpack</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create a file in %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>too large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>larger than declared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>shorter than declared</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>damaged entry</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>Quizloom
Version %1

A question bank and slide builder for teachers.

Copyright (C) 2026 %2. All rights reserved.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmAddNewQuestion</name>
    <message>
        <source>Add New Question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T&amp;opic:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtop&amp;ic:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Answer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New &amp;Topic and Subtopic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Su&amp;btopic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture Controls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;rop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Erase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Te&amp;xt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ce&amp;nter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Ri&amp;ght</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question picture area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scroll the picture up and down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scroll the picture left and right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste Screenshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type PrintScreen on keyboard for screen capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click and hold to draw frames around what you want to edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This question has not been saved. Close the window and discard it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard Question?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A question needs to be copied before it can be pasted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to save this  question?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save because Answer is a required field.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save because the picture of the question is missing.  Please paste a picture before saving.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This picture is too large to be saved whole: %1 x %2 pixels.
A question picture holds at most %3 pixels, and at most %4 on a side.
Save only its top-left part, %5 x %6 pixels?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error saving the changes for this question.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The question was saved successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question Saved</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmAssessment</name>
    <message>
        <source>Create &amp;PowerPoints</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Manage Assessments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xport Assessment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import Assessment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T&amp;utorial Videos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A&amp;bout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Prefer Questions Not Used Recently...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password for the question bank on the server:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server did not accept that password. %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question Bank</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error:  Database not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prefer Questions Not Used Recently</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prefer questions not used in how many of the assessment&apos;s most recent decks? 0 draws every question alike.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a whole number from 0 to %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmEditQuestion</name>
    <message>
        <source>Edit Question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Topic:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;ubtopic:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Answer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save because Answer is a required field.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to save these changes to this question?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The question was saved successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question Saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error saving the changes for this question.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmExport</name>
    <message>
        <source>&amp;Assessment to Export:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exporting may take a couple of minutes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export was successful.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export was aborted because one of the questions is missing a picture file.  Please go to Manage Assessments and delete that question.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error creating this export file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export was aborted because one of the questions is missing a picture file.  Please go to Manage Assessments and delete that question.
%1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zip Files (*.zip)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm Save As</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmImport</name>
    <message>
        <source>Assessment Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import was successful.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Topics Imported: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtopics Imported: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Questions Imported: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error importing the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Impo&amp;rt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importing may take a couple of minutes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zip Files (*.zip)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import Complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What do you want to call the import assessment?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>That assessment name already exists.  Please enter another assessment name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file does not appear to be a compatiable export file.  Import will be aborted.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assessments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Topics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Clear All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;elect All Subtopics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SubTopics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Se&amp;lect All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cle&amp;ar All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Questions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include Topic on Slides</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include Answer Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PowerPoint Questions Needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of  &amp;Questions:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crea&amp;te PowerPoint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Questions Selected:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PowerPoint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>both</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF: a printable test sheet of the same questions, then its answer key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit: each picture fills its slide</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answers in speaker &amp;notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Deck:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>La&amp;yout:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2 of %3 topics)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no questions selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Questions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a number for the number of questions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid number of questions.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmManage</name>
    <message>
        <source>Assessments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create New &amp;Assessment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete Assessment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add &amp;New Question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find answer or topic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find a question of this assessment by its answer, topic or subtopic (Enter: next)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous question found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next question found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Topics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;reate New Topic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>De&amp;lete Topic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtopics</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create New &amp;Subtopic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Subtopi&amp;c</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Questions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pre&amp;vious Questions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next &amp;Question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit Question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dele&amp;te Question</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the name of the new assessment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Assessment Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 successfully added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Assessment Added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error adding this assessment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure that you want to delete this assessment library.  Selecting Yes will completely remove this assessment from the system.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Assessment?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The assessment was successfully deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assessment Deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error deleting this assessment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot add a question until a topic and subtopic has been created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot add a Topic until an Assessment has been created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the name of the new topic.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Topic Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Topic Added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error adding this topic.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot delete a topic that has subtopics.  You must delete delete all subtopics first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure that you want to delete this topic?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Topic?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The topic was deleted successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Topic Deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error deleting this topic.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot add a Subtopic until an Assessment has been created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the name of the new subtopic.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You cannot delete a subtopic that has questions associated with it.  The questions for this subtopic need to be changed to another subtopic or deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure that you want to delete this subtopic?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Subtopic?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Subtopic was deleted successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subtopic Deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error deleting this subtopic.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Questions: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last used: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <comment>date format</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last in a deck on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yyyy-MM-dd HH:mm</source>
        <comment>date and time format</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture of question %1 is too large to show: %2. Please delete this question.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture Too Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture file is missing from this picture.  Please delete this question.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure that you want to delete this question?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Question?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question deleted successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question Deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error in deleting the question.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No question of this assessment matches &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not Found</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmNewInfo</name>
    <message>
        <source>New Topic and Subtopic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New &amp;Topic:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New S&amp;ubtopic:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You need to enter a topic and subtopic before saving.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Info Added</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error adding this topic.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmPictureText</name>
    <message>
        <source>Create Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Text to Add:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sample Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the text you would like to add.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Missing Text</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmSelect</name>
    <message>
        <source>One of the questions you have selected is missing the picture file.  Please go to Manage Assessments and delete the question that is missing the picture file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Questions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Question picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Include</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exclude</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;reate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include this question (I)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave this question out (E)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I</source>
        <comment>the key that includes the question on show</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E</source>
        <comment>the key that excludes the question on show</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take back the last Include or Exclude (Ctrl+Z)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The picture of question %1 is too large to show: %2. Please go to Manage Assessments and delete that question.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture Too Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Missing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Answer: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Questions Selected: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Questions Left to View: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>frmTutorial</name>
    <message>
        <source>Visit the following link to obtain access to several tutorial videos on how to use Quizloom software.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>modMain</name>
    <message>
        <source>Database Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error loading the assessments.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error loading the topics.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error loading the subtopics.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error loading the questions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error updating history information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
