#include "palette_files/palette_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app_state.h"
#include "files/files_test_support.h"

namespace vintra {
namespace {

using testing_support::read_file;
using testing_support::ScratchFolder;
using testing_support::ScriptedDialogs;
using testing_support::write_file;

// What the page writes for a palette named "Sunset" holding #17191e and #ff0000.
constexpr std::string_view kGpl =
    "GIMP Palette\nName: Sunset\nColumns: 8\n# Exported by Kadro\n 23  25  30\t#17191E\n255   0   0\t#FF0000\n";

TEST(ValidatePaletteFile, FormatsAndTheirStarts) {
  struct Case {
    std::string_view format;
    std::string content;
    const char* failure;  // null: accepted
  };
  const Case cases[] = {
      {"gpl", std::string(kGpl), nullptr},
      {"gpl", "GIMP Palette\r\nName: x\n", "paletteFileInvalid"},
      {"gpl", "GIMP Palette", "paletteFileInvalid"},
      {"pal", "JASC-PAL\n0100\n1\n1 2 3\n", nullptr},
      {"pal", "JASC-PAL\n0200\n1\n1 2 3\n", "paletteFileInvalid"},
      {"txt", "; Paint.NET Palette File\nFF000000\n", nullptr},
      {"txt", ";paint.net Palette File\nFF000000\n", "paletteFileInvalid"},
      {"json", R"({"format":"kadro-palette","version":1,"name":"","colors":["#000000"]})", nullptr},
      {"json", "\n {\"version\": 1, \"format\": \"kadro-palette\"} \n\t", nullptr},
      {"json", R"({"format":"kadro-palette","version":1.0})", "paletteFileInvalid"},
      {"json", R"({"format":"kadro-palette","version":1e0})", "paletteFileInvalid"},
      {"json", R"({"format":"kadro-palette","version":"1"})", "paletteFileInvalid"},
      {"json", R"({"format":"kadro-palette","version":2})", "paletteFileInvalid"},
      {"json", R"({"format":"kadro","version":1})", "paletteFileInvalid"},
      {"json", R"({"format":"kadro-palette"})", "paletteFileInvalid"},
      {"json", R"({"format":"kadro-palette","version":1} x)", "paletteFileInvalid"},
      {"json", R"({"format":"kadro-palette","version":1}{})", "paletteFileInvalid"},
      {"json", R"([{"format":"kadro-palette","version":1}])", "paletteFileInvalid"},
      {"json", R"({"format":"kadro-palette","version":1)", "paletteFileInvalid"},
      {"json", "", "paletteFileInvalid"},
      {"aco", std::string(kGpl), "paletteFileInvalid"},
      {"GPL", std::string(kGpl), "paletteFileInvalid"},
      {"gpl", "GIMP Palette\n" + std::string(65'536 - 13, '#'), nullptr},
      {"gpl", "GIMP Palette\n" + std::string(65'537 - 13, '#'), "paletteFileLimit"},
      {"aco", std::string(65'537, ' '), "paletteFileLimit"},
  };
  for (const Case& c : cases) {
    auto result = validate_palette_file(c.format, c.content);
    if (c.failure == nullptr) {
      EXPECT_TRUE(result) << c.format << " " << c.content.substr(0, 60) << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << c.format << " " << c.content.substr(0, 60);
      EXPECT_EQ(result.error(), c.failure) << c.format << " " << c.content.substr(0, 60);
    }
  }
}

TEST(PaletteFileContent, NameThenContentWithByteOrderMarkKept) {
  EXPECT_EQ(palette_file_content_json("a\"b.gpl", "\xEF\xBB\xBFGIMP Palette\n"),
            "{\"name\":\"a\\\"b.gpl\",\"content\":\"\xEF\xBB\xBFGIMP Palette\\n\"}");
}

class PaletteCommands : public ::testing::Test {
 protected:
  ScratchFolder folder;
  ScriptedDialogs dialogs;
  AppState state{std::nullopt};
  CommandContext context{&state, HostServices{&dialogs, nullptr, nullptr, {}}};

  Reply save(std::string_view name, std::string_view format, std::string_view content) {
    Request request;
    request.window_label = "main";
    request.body = palette_save_body(name, format, content);
    return run_save_palette_file(request, context);
  }
  static std::string palette_save_body(std::string_view name, std::string_view format, std::string_view content) {
    return "{\"name\":" + json_text(name) + ",\"format\":" + json_text(format) + ",\"content\":" + json_text(content) + "}";
  }
  static std::string json_text(std::string_view text);

  Reply open() {
    Request request;
    request.window_label = "main";
    return run_open_palette_file(request, context);
  }
};

std::string PaletteCommands::json_text(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out + "\"";
}

TEST_F(PaletteCommands, SaveRefusesBadTextsBeforeAnyDialog) {
  for (auto [format, content] : {
           std::pair<std::string_view, std::string_view>{"json", R"({"format":"kadro-palette","version":1.0,"name":"","colors":[]})"},
           {"json", R"({"format":"kadro-palette","version":1} garbage)"},
           {"pal", "JASC-PAL\n"},
           {"png", kGpl},
       }) {
    const Reply reply = save("x", format, content);
    EXPECT_EQ(reply.kind, Reply::Kind::Failure) << content;
    EXPECT_EQ(reply.data, "paletteFileInvalid") << content;
  }
  const Reply large = save("x", "gpl", "GIMP Palette\n" + std::string(65'524, '#'));
  EXPECT_EQ(large.data, "paletteFileLimit");
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(PaletteCommands, SaveAsksWithTheFormatAndWritesTheTextByteForByte) {
  const Reply cancelled = save("Sun/set: 1", "gpl", kGpl);
  EXPECT_EQ(cancelled.kind, Reply::Kind::Json);
  EXPECT_EQ(cancelled.data, "false");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_TRUE(dialogs.calls[0].save);
  EXPECT_EQ(dialogs.calls[0].proposed_name, "Sun_set_ 1.gpl");
  ASSERT_EQ(dialogs.calls[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].filters[0].name, "Palette");
  EXPECT_EQ(dialogs.calls[0].filters[0].extensions, std::vector<std::string>{"gpl"});

  dialogs.answers.push_back(folder / "sunset.gpl");
  EXPECT_EQ(save("Sunset", "gpl", kGpl).data, "true");
  EXPECT_EQ(read_file(folder / "sunset.gpl"), kGpl);

  dialogs.answers.push_back(folder / "none.txt");
  EXPECT_EQ(save("", "txt", "; Paint.NET Palette File\nFF17191E\n").data, "true");
  EXPECT_EQ(dialogs.calls.back().proposed_name, "Untitled.txt");

  dialogs.answers.push_back(folder / "missing" / "x.gpl");
  const Reply failed = save("x", "gpl", kGpl);
  EXPECT_EQ(failed.kind, Reply::Kind::Failure);
  EXPECT_FALSE(failed.data.empty());
}

TEST_F(PaletteCommands, OpenAnswersNullWhenCancelledAndOffersTheFourFormats) {
  const Reply reply = open();
  EXPECT_EQ(reply.kind, Reply::Kind::Json);
  EXPECT_EQ(reply.data, "null");
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_FALSE(dialogs.calls[0].save);
  ASSERT_EQ(dialogs.calls[0].filters.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].filters[0].name, "Palette");
  EXPECT_EQ(dialogs.calls[0].filters[0].extensions, (std::vector<std::string>{"gpl", "json", "pal", "txt"}));
}

TEST_F(PaletteCommands, OpenAnswersTheFileNameAndTheWholeText) {
  const std::string text = "\xEF\xBB\xBF" + std::string(kGpl);
  write_file(folder / "Sunset.gpl", text);
  dialogs.answers.push_back(folder / "Sunset.gpl");
  const Reply reply = open();
  ASSERT_EQ(reply.kind, Reply::Kind::Json) << reply.data;
  EXPECT_EQ(reply.data, palette_file_content_json("Sunset.gpl", text));
}

TEST_F(PaletteCommands, OpenAcceptsExactly65536Bytes) {
  write_file(folder / "edge.gpl", "GIMP Palette\n" + std::string(65'536 - 13, '#'));
  write_file(folder / "over.gpl", "GIMP Palette\n" + std::string(65'537 - 13, '#'));
  dialogs.answers.push_back(folder / "edge.gpl");
  dialogs.answers.push_back(folder / "over.gpl");
  EXPECT_EQ(open().kind, Reply::Kind::Json);
  const Reply over = open();
  EXPECT_EQ(over.kind, Reply::Kind::Failure);
  EXPECT_EQ(over.data, "paletteFileLimit");
}

TEST_F(PaletteCommands, OpenRefusesALargeFileByItsSizeWithoutReadingIt) {
  // Sparse and unreadable past its first page: a reader that tried to take it
  // whole would spend minutes and gigabytes; the size alone refuses it.
  const auto path = folder / "huge.gpl";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{64} << 30), 0);
  ::close(fd);
  dialogs.answers.push_back(path);
  const Reply reply = open();
  EXPECT_EQ(reply.kind, Reply::Kind::Failure);
  EXPECT_EQ(reply.data, "paletteFileLimit");
}

TEST_F(PaletteCommands, OpenRefusesTextThatIsNotUtf8) {
  for (std::string bad : {std::string("GIMP Palette\n\xFF\n"), std::string("GIMP Palette\n\xC3"), std::string("\xED\xA0\x80")}) {
    write_file(folder / "bad.gpl", bad);
    dialogs.answers.push_back(folder / "bad.gpl");
    const Reply reply = open();
    EXPECT_EQ(reply.kind, Reply::Kind::Failure);
    EXPECT_EQ(reply.data, "paletteFileInvalid");
  }
}

TEST_F(PaletteCommands, OpenReadsOnlyRegularFiles) {
  // A FIFO without a writer would block an ordinary open or read for good.
  const auto fifo = folder / "pipe.gpl";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  dialogs.answers.push_back(fifo);
  const Reply from_fifo = open();
  EXPECT_EQ(from_fifo.kind, Reply::Kind::Failure);
  EXPECT_EQ(from_fifo.data, "Not a regular file");

  dialogs.answers.push_back("/dev/zero");
  EXPECT_EQ(open().data, "Not a regular file");

  dialogs.answers.push_back(folder.path());
  EXPECT_EQ(open().kind, Reply::Kind::Failure);

  dialogs.answers.push_back(folder / "missing.gpl");
  const Reply missing = open();
  EXPECT_EQ(missing.kind, Reply::Kind::Failure);
  EXPECT_EQ(missing.data, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vintra
