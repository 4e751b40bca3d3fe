#include "files/file_session.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "files/content_digest.h"
#include "files/files_test_support.h"
#include "files/project_parser.h"
#include "io/regular_file.h"

namespace vintra {
namespace {

using testing_support::hero_project;
using testing_support::read_file;
using testing_support::write_file;

class FileSessionTest : public ::testing::Test, protected testing_support::SaveScene {
 protected:
  FileSession session;

  Result<std::optional<FileSessionInfo>> save(std::optional<uint64_t> id, bool save_as = false,
                                              std::string text = "") {
    return save_project_to_session(session, dialogs, "main", text.empty() ? project : text, id, save_as);
  }
};

TEST_F(FileSessionTest, RecordsDrawNewIdsAndPageNames) {
  auto first = record_file_session(session, folder / "a.vintra", "x");
  auto second = record_file_session(session, folder / "hé llo.vintra", "y");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->file_id, 1u);
  EXPECT_EQ(second->file_id, 2u);
  EXPECT_EQ(second->file_name, "hé llo.vintra");
  EXPECT_EQ(file_session_info_json(*second), R"({"fileId":2,"fileName":"hé llo.vintra"})");
  EXPECT_EQ(file_name_for_page("/tmp/bad\xff.vintra"), "bad\xEF\xBF\xBD.vintra");
  EXPECT_EQ(file_name_for_page("/"), "");
  // Stems: the last extension goes, the text is cut by UTF-16 units.
  const std::string cjk = "\xE5\x9B\xBE";       // one unit
  const std::string emoji = "\xF0\x9F\x98\x80";  // two units
  const struct {
    std::string path;
    size_t units;
    std::string stem;
  } stems[] = {
      {"/tmp/photo.tar.jpg", 256, "photo.tar"},
      {"/tmp/.hidden", 256, ".hidden"},
      {"/tmp/bad\xff.png", 256, "bad\xEF\xBF\xBD"},
      {"/tmp/" + std::string(300, 'a') + ".jpg", 256, std::string(256, 'a')},
      {"/tmp/" + cjk + cjk + cjk + ".jpg", 2, cjk + cjk},
      {"/tmp/a" + emoji + "b.jpg", 3, "a" + emoji},
      {"/tmp/a" + emoji + "b.jpg", 2, "a"},
  };
  for (const auto& c : stems) EXPECT_EQ(file_stem_for_page(c.path, c.units), c.stem) << c.path;
  auto held = session.record.lock();
  ASSERT_TRUE(held);
  EXPECT_EQ((*held)->current->content_hash, content_digest("y"));
}

TEST_F(FileSessionTest, PlainSaveWithTheCurrentIdWritesInPlaceWithoutADialog) {
  const auto path = folder / "hero.vintra";
  write_file(path, project);
  auto opened = record_file_session(session, path, project);
  ASSERT_TRUE(opened);
  const std::string changed = hero_project(3);
  auto saved = save(opened->file_id, false, changed);
  ASSERT_TRUE(saved) << saved.error();
  ASSERT_TRUE(saved->has_value());
  EXPECT_EQ((*saved)->file_id, opened->file_id + 1);
  EXPECT_EQ((*saved)->file_name, "hero.vintra");
  EXPECT_TRUE(dialogs.calls.empty());
  EXPECT_EQ(read_file(path), changed);
  // The save recorded what it wrote, so the next plain save passes the check.
  auto again = save((*saved)->file_id);
  ASSERT_TRUE(again && again->has_value()) << again.error();
  EXPECT_EQ(read_file(path), project);
}

TEST_F(FileSessionTest, EveryOtherSaveAsksForTheDestination) {
  const auto path = folder / "hero.vintra";
  write_file(path, project);
  ASSERT_TRUE(record_file_session(session, path, project));
  auto opened = record_file_session(session, path, project);
  ASSERT_TRUE(opened);
  struct Case {
    const char* what;
    std::optional<uint64_t> id;
    bool save_as;
  };
  const Case cases[] = {
      {"stale id", opened->file_id - 1, false},
      {"unknown id", opened->file_id + 1, false},
      {"no id", std::nullopt, false},
      {"id zero", 0, false},
      {"save as with the current id", opened->file_id, true},
  };
  for (const Case& c : cases) {
    dialogs.calls.clear();
    auto saved = save(c.id, c.save_as);
    ASSERT_TRUE(saved) << c.what << ": " << saved.error();
    EXPECT_FALSE(saved->has_value()) << c.what;  // the scripted dialog was cancelled
    ASSERT_EQ(dialogs.calls.size(), 1u) << c.what;
    const auto& call = dialogs.calls[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.window, "main");
    EXPECT_EQ(call.proposed_name, "Hero.vintra");
    ASSERT_EQ(call.filters.size(), 1u);
    EXPECT_EQ(call.filters[0].name, "vintra");
    EXPECT_EQ(call.filters[0].extensions, std::vector<std::string>{"vintra"});
  }
  // Cancelling changed nothing: the current id still saves in place.
  auto in_place = save(opened->file_id);
  ASSERT_TRUE(in_place && in_place->has_value()) << in_place.error();
  EXPECT_EQ(dialogs.calls.size(), 1u);
}

TEST_F(FileSessionTest, SaveAsRecordsTheChosenFile) {
  auto opened = record_file_session(session, folder / "old.vintra", project);
  ASSERT_TRUE(opened);
  dialogs.answers.push_back(folder / "new.vintra");
  auto saved = save(opened->file_id, true);
  ASSERT_TRUE(saved && saved->has_value()) << saved.error();
  EXPECT_EQ((*saved)->file_name, "new.vintra");
  EXPECT_EQ(read_file(folder / "new.vintra"), project);
  auto held = session.record.lock();
  EXPECT_EQ((*held)->current->path, folder / "new.vintra");
}

TEST_F(FileSessionTest, OutsideChangesStopAnInPlaceSave) {
  struct Case {
    const char* what;
    void (*change)(const std::filesystem::path&, const std::string&);
  };
  const Case cases[] = {
      {"byte appended", [](const auto& p, const auto& text) { write_file(p, text + "\n"); }},
      {"line endings", [](const auto& p, const auto& text) { write_file(p, text.substr(0, text.size() - 1) + "\r\n"); }},
      {"deleted", [](const auto& p, const auto&) { std::filesystem::remove(p); }},
      {"made a folder", [](const auto& p, const auto&) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       }},
  };
  for (const Case& c : cases) {
    const auto path = folder / (std::string(c.what) + ".vintra");
    const std::string on_disk = project + "\n";
    write_file(path, on_disk);
    auto opened = record_file_session(session, path, on_disk);
    ASSERT_TRUE(opened);
    c.change(path, on_disk);
    const std::string before = std::filesystem::is_regular_file(path) ? read_file(path) : "";
    auto saved = save(opened->file_id);
    ASSERT_FALSE(saved) << c.what;
    EXPECT_EQ(saved.error(), "EXTERNAL_FILE_CHANGED") << c.what;
    if (std::filesystem::is_regular_file(path)) {
      EXPECT_EQ(read_file(path), before) << c.what;
    }
    EXPECT_TRUE(dialogs.calls.empty()) << c.what;
    // Nothing was recorded: the same id meets the same refusal.
    auto held = session.record.lock();
    EXPECT_EQ((*held)->current->file_id, opened->file_id) << c.what;
  }
}

// A FIFO put in the file's place offers the very bytes recorded, yet it is no
// longer the file: the check refuses it without waiting on it, and the save
// leaves it where it is.
TEST_F(FileSessionTest, AFileReplacedByAFifoStopsAnInPlaceSave) {
  const auto path = folder / "hero.vintra";
  write_file(path, project);
  auto opened = record_file_session(session, path, project);
  ASSERT_TRUE(opened);
  std::filesystem::remove(path);
  testing_support::FifoWithWaitingWriter fifo(path, project);
  ASSERT_TRUE(fifo.made());
  ASSERT_FALSE(file_unchanged(path, content_digest(project)));
  auto saved = save(opened->file_id);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "EXTERNAL_FILE_CHANGED");
  EXPECT_TRUE(std::filesystem::is_fifo(path));
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(FileSessionTest, TheChangeCheckReadsUpToTheSizeLimit) {
  const auto path = folder / "big.vintra";
  std::string exact(kMaxProjectBytes, 'a');
  write_file(path, exact);
  EXPECT_TRUE(file_unchanged(path, content_digest(exact)));
  EXPECT_FALSE(file_unchanged(path, content_digest(exact) + 1));
  exact.push_back('a');
  write_file(path, exact);
  EXPECT_FALSE(file_unchanged(path, content_digest(exact)));
}

TEST_F(FileSessionTest, InvalidTextsAreRefusedBeforeAnyDialog) {
  for (const char* text : {"{}", "not json", " "}) {
    auto saved = save(std::nullopt, false, text);
    EXPECT_FALSE(saved) << text;
  }
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(FileSessionTest, FailedWritesLeaveTheRecordAlone) {
  dialogs.answers.push_back(folder / "missing-folder" / "x.vintra");
  auto saved = save(std::nullopt);
  ASSERT_FALSE(saved);
  auto held = session.record.lock();
  EXPECT_FALSE((*held)->current);
  EXPECT_EQ((*held)->last_file_id, 0u);
}

TEST_F(FileSessionTest, ABrokenLockAnswersUnavailable) {
  try {
    auto held = session.record.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  auto recorded = record_file_session(session, folder / "a.vintra", "x");
  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.error(), "File session unavailable");
  auto saved = save(1);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "File session unavailable");
}

TEST_F(FileSessionTest, ReadingProjectFiles) {
  const auto good = folder / "good.vintra";
  write_file(good, project);
  auto read = read_project_file(good);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->text, project);
  EXPECT_EQ(read->name, "Hero");
  // Checking a file without keeping its text answers as reading it does.
  auto checked = check_project_file(good);
  ASSERT_TRUE(checked.name) << checked.name.error();
  EXPECT_EQ(*checked.name, "Hero");
  auto stamp_of = [](const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return file_stamp_of(info);
  };
  EXPECT_EQ(checked.stamp, stamp_of(good));

  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"not UTF-8", project.substr(0, 20) + "\xC3" + project.substr(20), "stream did not contain valid UTF-8"},
      {"not a project", "{\"format\":\"kadro\"}", ""},
      {"over the limit", std::string(kMaxProjectBytes + 1, ' '), "Project exceeds the size limit"},
  };
  for (const Case& c : cases) {
    const auto path = folder / "case.vintra";
    write_file(path, c.bytes);
    auto failed = read_project_file(path);
    ASSERT_FALSE(failed) << c.what;
    if (!c.expected.empty()) {
      EXPECT_EQ(failed.error(), c.expected) << c.what;
    }
    auto check_failed = check_project_file(path);
    ASSERT_FALSE(check_failed.name) << c.what;
    EXPECT_EQ(check_failed.name.error(), failed.error()) << c.what;
    // The file's own bytes (or length) decided: the answer holds for its state.
    EXPECT_EQ(check_failed.stamp, stamp_of(path)) << c.what;
  }
  auto missing = read_project_file(folder / "missing.vintra");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos) << missing.error();
  const auto check_missing = check_project_file(folder / "missing.vintra");
  EXPECT_EQ(check_missing.name.error(), missing.error());
  EXPECT_EQ(check_missing.stamp, std::nullopt);
  auto folder_read = read_project_file(folder.path());
  ASSERT_FALSE(folder_read);
  EXPECT_EQ(folder_read.error(), kNotARegularFile);
  EXPECT_EQ(check_project_file(folder.path()).name.error(), kNotARegularFile);
  // A FIFO is refused before it is read, though a writer offers a valid project.
  testing_support::FifoWithWaitingWriter fifo(folder / "fifo.vintra", project);
  ASSERT_TRUE(fifo.made());
  auto fifo_read = read_project_file(folder / "fifo.vintra");
  ASSERT_FALSE(fifo_read);
  EXPECT_EQ(fifo_read.error(), kNotARegularFile);
  EXPECT_EQ(check_project_file(folder / "fifo.vintra").name.error(), kNotARegularFile);
}

}  // namespace
}  // namespace vintra
