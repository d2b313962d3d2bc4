/*
 * Hands the finished document to the publisher, when there are both.
 */
#include "deck/pptx/PptxApplication.h"

void PptxApplication::BuildFinished() {
    ModelApplication::BuildFinished();
    if (PresentationCount() > 0 && publisher_) publisher_(Document());
}
