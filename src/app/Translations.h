#pragma once
#include <QLocale>

// The windows' texts, and Qt's own (standard buttons, file dialogs), in the first of the locale's
// languages that Quizloom has a translation for: the installed ones (share/quizloom/translations
// beside the program's folder) first, then those built into the program. A language of the list
// that is English, as the source texts are, ends the search: the texts stay as they are. Replaces
// what an earlier call loaded; windows made before keep their texts. Returns the language loaded
// ("de"), or an empty string for none.
QString LoadTranslations(const QLocale& locale);

// Back to the source texts.
void UnloadTranslations();
