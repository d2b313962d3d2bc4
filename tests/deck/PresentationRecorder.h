#pragma once
// The tests' object model: it keeps every call with its arguments, in order, and the content
// built, so that the tests can compare what the slide builder asked for.
#include <string>
#include <vector>

#include "deck/pptx/ModelApplication.h"

class PresentationRecorder : public ModelApplication {
public:
    PresentationRecorder() { Note("CreateObject(\"powerpoint.application\")"); }
    const std::vector<std::string>& Calls() const { return calls_; }

protected:
    void Note(const std::string& call) override { calls_.push_back(call); }

private:
    std::vector<std::string> calls_;
};
