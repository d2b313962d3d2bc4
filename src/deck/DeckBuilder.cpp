#include "DeckBuilder.h"

#include <chrono>

#include "Dialogs.h"
#include "Paths.h"
#include "PptxApplication.h"
#include "PptxWriter.h"
#include "PresentationFile.h"
#include "modMain.h"

using namespace ppt;

namespace DeckBuilder {

const char* const kMissingPictureMessage =
    "The creation of the powerpoint has been aborted because one of the questions selected is missing a "
    "picture file. Please go to Manage Assessments and delete that questions.";

std::shared_ptr<ppt::Application> PowerPointApp;

namespace {
ApplicationFactory& Factory() {
    static ApplicationFactory factory;
    return factory;
}
PresentationOpener& Opener() {
    static PresentationOpener opener;
    return opener;
}

std::string CurrentAssessmentName() {
    for (const auto& a : modMain::AssessmentList)
        if (a.AssessmentNum == modMain::CurrentAssessmentNum) return a.AssessmentName;
    return {};
}

void AddSlide(Application& app) {
    Slides& slides = app.ActivePresentation().GetSlides();
    slides.Add(slides.Count() + 1, ppLayoutBlank).Select();
}

void AddTextbox(Application& app, float left, float top, float width, float height) {
    app.SelectionShapes().AddTextbox(msoTextOrientationHorizontal, left, top, width, height);
}

void SetShapeText(Application& app, int shape, const std::string& text) {
    app.SelectionShapes().Item(shape).SetText(text);
}

void AddAnswerKey(Application& app) {
    AddSlide(app);
    AddTextbox(app, 0, 0, 300, 100);
    SetShapeText(app, 1, "Answer Key");
    int a = 0;
    int line = 1;
    for (const auto& q : modMain::DeckQuestionList) {
        if (!q.Selected) continue;
        ++a;
        ++line;
        AddTextbox(app, 0, static_cast<float>((line - 1) * 20), 100, 100);
        SetShapeText(app, line, std::to_string(a) + ") " + q.Answer);
        if (a % 25 == 0) {
            AddSlide(app);
            line = 0;
        }
    }
}

void Finish(const std::shared_ptr<Application>& app) {
    if (!app) return;
    try {
        app->BuildFinished();
    } catch (const std::exception& e) {
        MsgBox(std::string("The presentation could not be saved. ") + e.what(), "Error");
    }
}
}  // namespace

void SetApplicationFactory(ApplicationFactory factory) { Factory() = std::move(factory); }
void SetPresentationOpener(PresentationOpener opener) { Opener() = std::move(opener); }

std::string PicturePath(std::int32_t pictureNum) {
    std::filesystem::path found = Paths::FindPictureFile(pictureNum);
    if (found.empty()) found = Paths::PictureFolder() / (std::to_string(pictureNum) + ".JPG");
    return found.string();
}

std::shared_ptr<ppt::Application> NewPresentationFileApplication(const std::string& assessmentName) {
    const std::filesystem::path folder = Paths::PresentationFolder();
    PresentationFile::PrepareFolder(folder);
    const std::string stem = PresentationFile::SafeStem(assessmentName, std::chrono::system_clock::now());
    return std::make_shared<PptxApplication>([folder, stem, assessmentName](const PresentationDocument& doc) {
        PresentationDocument titled = doc;
        titled.Title = assessmentName;
        const auto path = PresentationFile::WriteNew(folder, stem, Pptx::WritePackage(titled));
        if (Opener()) Opener()(path);
    });
}

void BuildSlides(Application& app, const DeckOptions& options) {
    bool trapArmed = false;
    try {
        int q = 0;
        for (const auto& question : modMain::DeckQuestionList) {
            if (!question.Selected) continue;
            ++q;
            const std::string path = PicturePath(question.PictureNum);
            AddSlide(app);
            int k = 0;
            if (options.IncludeTopic) {
                AddTextbox(app, 0, 0, 1000, 100);
                SetShapeText(app, 1, modMain::TopicCaption(question));
                k = 1;
            }
            AddTextbox(app, 0, static_cast<float>(40 * k), 100, 100);
            trapArmed = true;
            app.SelectionShapes().AddPicture(path, msoFalse, msoTrue, 2, static_cast<float>(50 + 20 * k), -1, -1);
            SetShapeText(app, k + 1, "#" + std::to_string(q));
            app.SelectionShapes().Item(k + 2).ScaleHeight(1, msoTrue, msoScaleFromTopLeft);
            app.SelectionShapes().Item(k + 2).ScaleWidth(1, msoTrue, msoScaleFromTopLeft);
        }
        if (options.IncludeKey) AddAnswerKey(app);
        app.ActivePresentation().GetSlides().Item(1).Select();
    } catch (const std::exception&) {
        if (!trapArmed) throw;
        MsgBox(kMissingPictureMessage, "File Missing");
    }
}

void CreatePresentation(const DeckOptions& options) {
    std::shared_ptr<Application> app;
    try {
        app = Factory() ? Factory()() : NewPresentationFileApplication(CurrentAssessmentName());
        PowerPointApp = app;
        app->PresentationsAdd(msoTrue);
        app->SetVisible(msoTrue);
        BuildSlides(*app, options);
    } catch (const std::exception& e) {
        MsgBox(std::string("The presentation could not be created. ") + e.what(), "Error");
    }
    Finish(app);
}

}  // namespace DeckBuilder
