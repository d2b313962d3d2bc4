// The shipped sample bank imports as any exchange archive, and its pictures are sound JPEG files.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "ExchangeFixture.h"
#include "Paths.h"
#include "frmImport.h"

namespace fs = std::filesystem;

namespace {

struct DecodeError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Width and height of a JPEG decoded to its last line by libjpeg; 0 x 0 when it fails.
std::pair<int, int> Decode(const std::string& bytes) {
    jpeg_decompress_struct info;
    DecodeError err;
    std::vector<unsigned char> row;  // before setjmp: a jump back must not skip its destructor
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<DecodeError*>(c->err)->jump, 1); };
    err.mgr.emit_message = [](j_common_ptr, int) {};
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return {0, 0};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    row.resize(info.output_width * info.output_components);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    const std::pair<int, int> size{static_cast<int>(info.output_width), static_cast<int>(info.output_height)};
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return size;
}

class ImportSampleBank : public ExchangeFixture {};

TEST_F(ImportSampleBank, ImportsWithEveryPicture) {
    const fs::path sample = QUIZLOOM_SAMPLE_BANK;
    EXPECT_EQ(RunQuiet("unzip -tq " + Quote(sample)), 0);
    frmImport window;
    dialogs.AnswerFile(sample.string());
    dialogs.AnswerInput("Sample");
    window.cmdImport_Click();
    ASSERT_EQ(dialogs.Messages().back().text,
              "Import was successful.\r\n\r\nTopics Imported: 2\r\nSubtopics Imported: 5\r\nQuestions Imported: 21");
    EXPECT_EQ(dialogs.lastInputPreset, "Sample Bank: Arithmetic and Geography");
    EXPECT_EQ(Scalar("select Answer from Questions where Answer = 'Canberra'"), "Canberra");
    for (const ImportQuestionRec& q : window.Imported().ImportQuestions) {
        const auto [w, h] = Decode(ReadFileBytes(Paths::FindPictureFile(q.NewSOLIndex)));
        EXPECT_EQ(w, 720) << q.Answer;
        EXPECT_EQ(h, 405) << q.Answer;
    }
}

}  // namespace
