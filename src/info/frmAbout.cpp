/*
 * Fills the shared information window with the program's version, maker and web address, the text
 * being set on load.
 */
#include "info/frmAbout.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>

#include "platform/QuizloomConfig.h"
#include "platform/Tr.h"

frmAbout::frmAbout() : InfoWindow("frmAbout", "fraAbout", "lblAbout", QUIZLOOM_WEB_ADDRESS) {}

QString frmAbout::AboutText() {
    return Tr("frmAbout",
              "Quizloom\nVersion %1\n\nA question bank and slide builder for teachers.\n\n"
              "Copyright (C) 2026 %2. All rights reserved.")(QUIZLOOM_VERSION, QUIZLOOM_MAKER);
}

// The InfoWindow constructor has already made label_ by now.
void frmAbout::Form_Load() { label_->setText(AboutText()); }
