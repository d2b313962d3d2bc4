/*
 * Shows an information window about the tutorial videos: the constructor hands InfoWindow the
 * names and the address, and Form_Load sets the label's translated text.
 */
#include "info/frmTutorial.h"

#include <QLabel>

#include "platform/QuizloomConfig.h"
#include "platform/Tr.h"

frmTutorial::frmTutorial()
    : InfoWindow("frmTutorial", "fraTutorial", "lblTutorial", QUIZLOOM_TUTORIAL_ADDRESS) {}

void frmTutorial::Form_Load() {
    label_->setText(Tr("frmTutorial",
                       "Visit the following link to obtain access to several tutorial videos on how to "
                       "use Quizloom software."));
}
