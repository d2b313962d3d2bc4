#pragma once
// The presentation application that writes an Office Open XML file: the object model builds the
// document in memory, and when the build finishes the document is handed to a publisher (save it
// somewhere, open it in the presentation program).
#include <functional>

#include "deck/pptx/ModelApplication.h"

class PptxApplication : public ModelApplication {
public:
    using Publisher = std::function<void(const PresentationDocument&)>;
    explicit PptxApplication(Publisher publisher) : publisher_(std::move(publisher)) {}

    // Publishes the active presentation; failures of the publisher propagate.
    void BuildFinished() override;

private:
    Publisher publisher_;
};
