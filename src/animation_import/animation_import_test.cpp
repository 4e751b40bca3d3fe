/*
 * Drives the import command through a scripted open dialog and scratch files. The tests cover
 * format checking before any dialog, each format's single filter, the null answer on cancel, how
 * imported projects are named, long exchange strips and failures while reading. Each test queues
 * dialog answers, calls the command through the fixture's helper, and checks the reply's kind and
 * text.
 */
#include "animation_import/animation_import.h"

#include <gtest/gtest.h>

#include "animation_import/gif_import.h"
#include "animation_import/import_test_support.h"

namespace vintra {
namespace {

using testing_support::ImportedProject;
using testing_support::read_fixture;
using testing_support::read_imported;
using testing_support::ScratchFolder;
using testing_support::ScriptedDialogs;
using testing_support::write_file;

// Each test gets its own scratch folder and dialog script. The context carries only the dialog
// service; the other host services are null or empty.
class ImportAnimationCommand : public ::testing::Test {
 protected:
  ScratchFolder folder;
  ScriptedDialogs dialogs;
  CommandContext context{nullptr, HostServices{&dialogs, nullptr, nullptr, {}}};

  Reply call(const std::string& body) {
    Request request;
    request.window_label = "main";
    request.body = body;
    return run_import_animation(request, context);
  }
};

TEST_F(ImportAnimationCommand, RefusesOtherFormatsBeforeAnyDialog) {
  // Wrong case, a trailing space, an empty string and unknown names all count as invalid and are
  // answered with the import code.
  for (const char* body : {R"({"format":"GIF"})", R"({"format":"png"})", R"({"format":""})", R"({"format":"gif "})"}) {
    const Reply reply = call(body);
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << body;
    EXPECT_EQ(reply.data, "ANIMATION_IMPORT_INVALID") << body;
  }
  // A missing or non-text format fails in the argument reader instead, and its message starts with
  // this prefix.
  const Reply missing = call("{}");
  EXPECT_EQ(missing.data.rfind("invalid args `format` for command `import_animation`", 0), 0u) << missing.data;
  const Reply number = call(R"({"format":1})");
  EXPECT_EQ(number.data.rfind("invalid args `format` for command `import_animation`", 0), 0u) << number.data;
  // None of the bodies above reached the dialog.
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ImportAnimationCommand, EachFormatHasItsOwnFilterAndCancelAnswersNull) {
  struct Case {
    const char* format;
    const char* filter;
    const char* extension;
  };
  const Case cases[] = {{"gif", "GIF", "gif"}, {"piskel", "vintra compatibility", "piskel"}};
  for (const Case& c : cases) {
    dialogs.calls.clear();
    // No answer is queued, so the scripted dialog cancels and the command is expected to answer
    // the JSON null.
    const Reply reply = call(std::string(R"({"format":")") + c.format + "\"}");
    EXPECT_EQ(reply.kind, Reply::Kind::Json);
    EXPECT_EQ(reply.data, "null");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    // The dialog is an open, not a save, and it carries exactly the format's own filter.
    EXPECT_FALSE(dialogs.calls[0].save);
    ASSERT_EQ(dialogs.calls[0].filters.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].filters[0].name, c.filter);
    EXPECT_EQ(dialogs.calls[0].filters[0].extensions, std::vector<std::string>{c.extension});
  }
}

TEST_F(ImportAnimationCommand, AGifIsNamedByItsFileAndAnExchangeProjectByItself) {
  write_file(folder / "Hero.run.gif", read_fixture("gif", "corner.gif"));
  dialogs.answers.push_back(folder / "Hero.run.gif");
  const Reply gif = call(R"({"format":"gif"})");
  ASSERT_EQ(gif.kind, Reply::Kind::Json) << gif.data;
  // The project content is itself a JSON string inside the reply, hence the escaped quotes. Only
  // the last extension of Hero.run.gif is dropped.
  EXPECT_NE(gif.data.find(R"(\"name\":\"Hero.run\")"), std::string::npos);
  EXPECT_NE(gif.data.find(R"("warnings":["importGifFlattened"]})"), std::string::npos);

  write_file(folder / "file name.piskel", read_fixture("exchange", "strip.piskel"));
  dialogs.answers.push_back(folder / "file name.piskel");
  const Reply piskel = call(R"({"format":"piskel"})");
  ASSERT_EQ(piskel.kind, Reply::Kind::Json) << piskel.data;
  // The exchange project keeps the name written inside it, not the file's name.
  EXPECT_NE(piskel.data.find(R"(\"name\":\"walk\")"), std::string::npos);
  EXPECT_NE(piskel.data.find(R"("warnings":[]})"), std::string::npos);
}

// 128 frames side by side or one above the other: the strip's long side
// goes past a free-standing PNG's limit, yet it has exactly the size the
// layout asks for (tests/fixtures/exchange/make_fixtures.py).
TEST_F(ImportAnimationCommand, AnExchangeProjectWithALongStripImports) {
  struct Case {
    const char* file;
    uint32_t width, height;
  };
  const Case cases[] = {{"strip-128-frames-of-100x1.piskel", 100, 1}, {"column-128-frames-of-1x100.piskel", 1, 100}};
  for (const Case& c : cases) {
    write_file(folder / c.file, read_fixture("exchange", c.file));
    dialogs.answers.push_back(folder / c.file);
    const Reply reply = call(R"({"format":"piskel"})");
    ASSERT_EQ(reply.kind, Reply::Kind::Json) << c.file << ": " << reply.data;
    simdjson::dom::parser parser;
    const std::string_view content = parser.parse(reply.data)["content"].get_string().value();
    const ImportedProject project = read_imported(std::string(content));
    ASSERT_EQ(project.frames.size(), 128u) << c.file;
    for (uint32_t f = 0; f < 128; ++f) {
      std::vector<uint32_t> cel;
      for (uint32_t y = 0; y < c.height; ++y) {
        // The expected pixel packs the frame number into the top byte: frame 3 at x = 2, y = 0 is
        // 0x030207FF.
        for (uint32_t x = 0; x < c.width; ++x) cel.push_back(f << 24 | (x + y) << 16 | 7 << 8 | 255);
      }
      ASSERT_EQ(project.frames[f].cels, std::vector<std::vector<uint32_t>>{cel}) << c.file << " frame " << f;
    }
  }
}

TEST_F(ImportAnimationCommand, FilesThatCannotBeReadAnswerTheSystemsText) {
  write_file(folder / "big.gif", "x");
  // A file one byte past the limit is enough to be refused.
  std::filesystem::resize_file(folder / "big.gif", kMaxAnimationFileBytes + 1);
  write_file(folder / "notes.gif", "hello");
  struct Case {
    const char* file;
    const char* format;
    const char* error_prefix;
  };
  // The size limit holds for both formats before any importer runs. A missing file answers the
  // operating system's text, and a small text file is invalid to both importers.
  const Case cases[] = {
      {"big.gif", "gif", "ANIMATION_IMPORT_LIMIT"},
      {"big.gif", "piskel", "ANIMATION_IMPORT_LIMIT"},
      {"missing.gif", "gif", "No such file or directory (os error 2)"},
      {"notes.gif", "gif", "ANIMATION_IMPORT_INVALID"},
      {"notes.gif", "piskel", "ANIMATION_IMPORT_INVALID"},
  };
  for (const Case& c : cases) {
    dialogs.answers.push_back(folder / c.file);
    const Reply reply = call(std::string(R"({"format":")") + c.format + "\"}");
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << c.file;
    EXPECT_EQ(reply.data, c.error_prefix) << c.file << " " << c.format;
  }
}

}  // namespace
}  // namespace vintra
