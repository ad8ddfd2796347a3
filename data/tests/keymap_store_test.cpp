/*
 * Checks how keymaps are put together from named layers and how one shortcut is written back into
 * the user's TOML file. Loading merges the layers in order, a later binding replacing an earlier
 * one of the same keys and context. Writing goes the other way: it reads the document, removes the
 * bindings of the same action, argument and context, appends the new one and leaves all other text
 * alone. The tests share a fixture whose temporary folder stands for the configuration folder, and
 * compare both the loaded bindings and the exact bytes of the file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/keymap/keymap_store.h"
#include "log/log.h"

namespace vek::data::keymap {
namespace {

namespace fs = std::filesystem;
using core::keymap::Key;
using core::keymap::KeyChord;
using core::keymap::KeyContext;
using core::keymap::Keymap;
using core::keymap::KeymapAction;
using core::keymap::NamedKey;
using K = KeymapAction::Kind;

// For example, ch(U't', true, true) is meta+shift+t and ch(U'g') a bare g.
KeyChord ch(char32_t c, bool meta = false, bool shift = false) {
  KeyChord k{Key::character(c)};
  k.meta = meta;
  k.shift = shift;
  return k;
}

class KeymapFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/vek-keymap-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Replaces the whole file. The stream is a temporary, closed at the end of its statement, so the
  // text is on disk before the next load.
  void put_user(std::string_view text) {
    fs::create_directories(dir_ / "keymaps");
    std::ofstream(user_keymap_path(dir_), std::ios::binary) << text;
  }
  // Read in binary mode so that comparisons are byte for byte; a file that cannot be opened gives
  // an empty string.
  std::string user_text() const {
    std::ifstream in(user_keymap_path(dir_), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
};

TEST_F(KeymapFolder, LoadLayers) {
  EXPECT_EQ(keymap_path(dir_, "user"), dir_ / "keymaps" / "user.toml");
  auto def = load(dir_, {"default"});
  ASSERT_TRUE(def.ok());
  EXPECT_EQ(def->bindings.size(), 89u);
  auto vim = load(dir_, {"default", "vim"});
  ASSERT_TRUE(vim.ok());
  // The vim layer adds 18 bindings to the default's 89.
  EXPECT_EQ(vim->bindings.size(), 107u);
  // No layer is implied here: an empty list gives an empty keymap, unlike load_configured below.
  EXPECT_EQ(load(dir_, {}).value().bindings.size(), 0u);

  // A user binding of meta+k replaces TogglePalette where it stood.
  put_user("[[bind]]\nkey = \"k\"\nmods = [\"meta\"]\ncontext = \"Global\"\naction = \"SyncNow\"\n");
  auto user = load(dir_, {"default", "user"});
  ASSERT_TRUE(user.ok());
  EXPECT_EQ(user->bindings.size(), 89u);
  EXPECT_EQ(user->bindings[0].action, KeymapAction::plain(K::SyncNow));

  // The bare view name and "InView:" spelling are one context; the later one wins.
  put_user(
      "[[bind]]\nkey = \"x\"\ncontext = \"holdings\"\naction = \"SyncNow\"\n"
      "[[bind]]\nkey = \"x\"\ncontext = \"InView:holdings\"\naction = \"AddAccount\"\n");
  auto same = load(dir_, {"user"});
  ASSERT_TRUE(same.ok());
  ASSERT_EQ(same->bindings.size(), 1u);
  EXPECT_EQ(same->bindings[0].action, KeymapAction::plain(K::AddAccount));

  // "default" and "vim" load though the folder holds no files for them; "mine" has to be read from
  // one, and its absence fails the whole load.
  auto missing = load(dir_, {"default", "vim", "mine"});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().fmt(), "missing field in binding: failed to read keymap file " +
                                       (dir_ / "keymaps" / "mine.toml").string() +
                                       ": No such file or directory (os error 2)");
  put_user("[[bind]]\nkey = \"PgUp\"\naction = \"SyncNow\"\n");
  // One unknown key name fails the load instead of dropping just that binding.
  EXPECT_EQ(load(dir_, {"user"}).error().fmt(), "unrecognized key: PgUp");
}

TEST_F(KeymapFolder, ConfiguredLayersFallBackToDefault) {
  // The user file does not exist yet, and here that is no failure: the count is that of default
  // and vim together, whatever order they are named in.
  EXPECT_EQ(load_configured(dir_, {"vim", "default", "user"}).bindings.size(), 107u);
  put_user("[[bind]]\nkey = \"k\"\nmods = [\"meta\"]\naction = \"SyncNow\"\n");
  // Only vim is named, yet the default bindings and the user's are there too. The user binding
  // gives no context and still replaces the Global meta+k, so a missing context means Global.
  Keymap with_user = load_configured(dir_, {"vim"});
  EXPECT_EQ(with_user.bindings.size(), 107u);
  EXPECT_EQ(with_user.bindings[0].action, KeymapAction::plain(K::SyncNow));

  // Has to exist before the load whose warning it counts.
  log::Capture capture;
  Keymap fallback = load_configured(dir_, {"vim", "missing"});
  EXPECT_EQ(capture.count("configured keymap failed to load, falling back to default"), 1u);
  EXPECT_EQ(fallback.bindings.size(), 89u);
  // The fallback is the default layer alone: the user file still binds meta+k to SyncNow, but that
  // is not applied either.
  EXPECT_EQ(fallback.bindings[0].action, KeymapAction::plain(K::TogglePalette));
}

TEST_F(KeymapFolder, WriteKeepsEveryOtherByte) {
  // Mixes what a parse and reprint would lose: comments, uneven spacing, both quote styles, a
  // multi-line string and a table that has nothing to do with bindings.
  const std::string before =
      "# My shortcuts. Keep this comment!\n"
      "title = \"mine\"   # trailing comment\n"
      "\n"
      "[[bind]]\n"
      "key = \"y\"\n"
      "mods = [ \"meta\" ]   # removed with its table\n"
      "context = \"InChart\"\n"
      "action = \"ChartCycleTypeBackward\"\n"
      "\n"
      "# Open the charts page\n"
      "[[bind]]\n"
      "keys = [{ key = \"g\" }, { key = \"c\" }]\n"
      "action = 'OpenView'\n"
      "action_arg = 'Charts'\n"
      "\n"
      "[[bind]]\n"
      "key = \"u\"\n"
      "# inside the table\n"
      "context = \"Global\"\n"
      "action = \"OpenView\"\n"
      "action_arg = \"Accounts\"\n"
      "\n"
      "[extra]\n"
      "note = \"\"\"multi\n"
      "line\"\"\"\n";
  put_user(before);
  // Replaces the InChart ChartCycleTypeBackward binding whatever its keys; OpenView with
  // other arguments stays.
  ASSERT_TRUE(write_user_binding(dir_, "ChartCycleTypeBackward", std::nullopt, {ch(U't', true, true)},
                                 KeyContext::in_chart())
                  .ok());
  // The removed table takes the comment on its own line with it, but the blank lines around it
  // stay, so two now follow the title. The new binding goes to the very end, after [extra], with
  // one blank line before it.
  const std::string after =
      "# My shortcuts. Keep this comment!\n"
      "title = \"mine\"   # trailing comment\n"
      "\n"
      "\n"
      "# Open the charts page\n"
      "[[bind]]\n"
      "keys = [{ key = \"g\" }, { key = \"c\" }]\n"
      "action = 'OpenView'\n"
      "action_arg = 'Charts'\n"
      "\n"
      "[[bind]]\n"
      "key = \"u\"\n"
      "# inside the table\n"
      "context = \"Global\"\n"
      "action = \"OpenView\"\n"
      "action_arg = \"Accounts\"\n"
      "\n"
      "[extra]\n"
      "note = \"\"\"multi\n"
      "line\"\"\"\n"
      "\n"
      "[[bind]]\n"
      "key = \"t\"\n"
      "mods = [\"meta\", \"shift\"]\n"
      "context = \"InChart\"\n"
      "action = \"ChartCycleTypeBackward\"\n";
  EXPECT_EQ(user_text(), after);

  // A sequence with an argument; the Global OpenView "Accounts" binding is replaced.
  ASSERT_TRUE(write_user_binding(dir_, "OpenView", std::string("Accounts"), {ch(U'g'), ch(U'a', true)},
                                 KeyContext::global())
                  .ok());
  std::string text = user_text();
  EXPECT_EQ(text.find("key = \"u\""), std::string::npos);
  // The argument is part of what is matched: OpenView with "Charts" survives while OpenView with
  // "Accounts" is replaced.
  EXPECT_NE(text.find("action_arg = 'Charts'"), std::string::npos);
  // A single chord is written as key and mods, a sequence as a list of inline tables under keys;
  // mods is left out where a chord has none.
  EXPECT_TRUE(
      text.ends_with("[[bind]]\nkeys = [{ key = \"g\" }, { key = \"a\", mods = [\"meta\"] }]\n"
                     "context = \"Global\"\naction = \"OpenView\"\naction_arg = \"Accounts\"\n"))
      << text;
  auto km = load(dir_, {"user"});
  ASSERT_TRUE(km.ok()) << km.error().fmt();
  // Charts, the chart type binding and Accounts: two writes, each removing one binding and adding
  // one, keep the count at three.
  EXPECT_EQ(km->bindings.size(), 3u);
  // No temporary file may be left beside the keymap.
  for (const auto& entry : fs::directory_iterator(dir_ / "keymaps"))
    EXPECT_EQ(entry.path().filename(), "user.toml");
}

TEST_F(KeymapFolder, WriteIntoMissingFolderAndRemoveTwo) {
  // Neither the folder nor the file exists: the write creates both, and a new file starts with the
  // table, without a blank line.
  ASSERT_TRUE(write_user_binding(dir_ / "new", "SyncNow", std::nullopt, {KeyChord{Key::named(NamedKey::F5)}},
                                 KeyContext::in_view("holdings"))
                  .ok());
  std::ifstream in(user_keymap_path(dir_ / "new"));
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "[[bind]]\nkey = \"F5\"\ncontext = \"InView:holdings\"\naction = \"SyncNow\"\n");

  put_user(
      "[[bind]]\nkey = \"a\"\naction = \"SyncNow\"\n"
      "[[bind]]\nkey = \"b\"\naction = \"SyncNow\"\ncontext = \"Global\"\n"
      "[[bind]]\nkey = \"c\"\naction = \"SyncNow\"\ncontext = \"InList\"\n");
  // Both "a", which has no context, and "b", which says Global, count as Global and are removed;
  // "c" belongs to InList and stays. With the new one that leaves two.
  ASSERT_TRUE(write_user_binding(dir_, "SyncNow", std::nullopt, {ch(U'r', true)}, KeyContext::global()).ok());
  auto km = load(dir_, {"user"});
  ASSERT_TRUE(km.ok());
  ASSERT_EQ(km->bindings.size(), 2u);
  EXPECT_EQ(km->bindings[0].context, KeyContext::in_list());
  EXPECT_EQ(km->bindings[1].keys, (std::vector<KeyChord>{ch(U'r', true)}));

  // A binding without keys could never be triggered, so it is refused.
  EXPECT_EQ(write_user_binding(dir_, "SyncNow", std::nullopt, {}, KeyContext::global()).error().fmt(),
            "write_user_binding: empty chord list");
}

TEST_F(KeymapFolder, ClearingTheLastBindingKeepsAValidKeymap) {
  put_user("# mine\n[[bind]]\nkey = \"a\"\naction = \"SyncNow\"\n");
  auto doc = read_document(user_keymap_path(dir_));
  ASSERT_TRUE(doc.ok());
  // Works on the document directly, since write_user_binding always adds a binding and so cannot
  // empty the list.
  remove_bindings(bind_tables(*doc), "SyncNow", std::nullopt, KeyContext::global());
  ASSERT_TRUE(write_document(user_keymap_path(dir_), *doc).ok());
  // TOML has no [[bind]] form for an empty list, so it is written as a plain key. It stands first
  // because a key after a table header would belong to that table.
  EXPECT_EQ(user_text(), "bind = []\n# mine\n");
  auto km = load(dir_, {"default", "vim", "user"});
  ASSERT_TRUE(km.ok()) << km.error().fmt();
  // An empty user layer loads and changes nothing.
  EXPECT_EQ(km->bindings.size(), 107u);

  // Recording again replaces the empty list.
  ASSERT_TRUE(write_user_binding(dir_, "SyncNow", std::nullopt, {ch(U'a')}, KeyContext::global()).ok());
  // The "bind = []" line has to go: TOML does not allow [[bind]] to extend an array already given
  // as a value.
  EXPECT_EQ(user_text(), "# mine\n\n[[bind]]\nkey = \"a\"\ncontext = \"Global\"\naction = \"SyncNow\"\n");
}

TEST_F(KeymapFolder, InvalidUserKeymapIsNeverRewritten) {
  // The first two cannot be read as a keymap. The others hold bind in a shape the writer does not
  // edit; in the last, [bind.sub] belongs to the binding above [other], so that binding lies in
  // two places.
  const char* cases[] = {
      "[[bind]]\nkey = \"k\"\naction = \n",                                         // not TOML
      "[[bind]]\nkey = \"k\"\naction = \"NoSuchAction\"\n",                         // not a keymap
      "bind = [{ key = \"k\", action = \"SyncNow\" }]\n",                           // inline array
      "bind = \"k\"\n",                                                             // not an array
      "[[bind]]\nkey = \"a\"\naction = \"SyncNow\"\n[other]\n[bind.sub]\nx = 1\n",  // split table
  };
  for (const char* text : cases) {
    put_user(text);
    auto r = write_user_binding(dir_, "SyncNow", std::nullopt, {ch(U'r', true)}, KeyContext::global());
    EXPECT_FALSE(r.ok()) << text;
    // The refusal has to come before anything is written, so the user's text is still there to be
    // mended by hand.
    EXPECT_EQ(user_text(), text);
  }
}

}  // namespace
}  // namespace vek::data::keymap
