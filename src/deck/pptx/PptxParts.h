#pragma once
// The fixed parts of every presentation we write: theme, slide master, the slides' layout and
// the small property parts.
#include <string>

namespace Pptx::Parts {

extern const char* const kNamespaces;  // xmlns:a, xmlns:r, xmlns:p
std::string Theme();
std::string SlideMaster();
std::string SlideMasterRels();
// The one layout of the slides: "Title Only", its title placeholder above the visible slide, so
// that a slide's title is announced by screen readers but never shown; nothing else on it, as on
// a blank layout.
std::string TitleOnlyLayout();
std::string LayoutRels();
// A slide's title placeholder holding the title (already XML-escaped), shape id `id`, where the
// layout puts it.
std::string SlideTitle(const std::string& escapedTitle, int id);
std::string PresentationProperties();
std::string ViewProperties();
std::string TableStyles();
// The notes master (with its own copy of the theme) and a notes page: the slide's picture above,
// the notes text below.
std::string NotesMaster();
std::string NotesMasterRels();
std::string NotesSlide(const std::string& paragraphs);
std::string NotesSlideRels(int slideNumber);
// Text styles of nine levels, used by the master and as the presentation's default text style.
std::string TextLevels(const char* sizeHundredths, const char* fontRole, bool bullets);

}  // namespace Pptx::Parts
