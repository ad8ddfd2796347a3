#!/usr/bin/env python3
"""The check of app/ functions the program never calls, on small trees of its own."""

import os
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_only_functions as tof  # noqa: E402

HEADER = """\
#pragma once
#include <functional>
#include <string>
namespace vek::app::shelf {
// wired(): a comment naming a function is no call.
int wired(int x);
int seam(int x);
int dead(int x);
inline bool operator==(const std::string& a, int b) { return a.size() == b; }
std::function<void(int)> make_handler(std::string name);
struct Box {
  explicit Box(int width = 3) : width_(width), parts_{1} {}
  int width() const { return width_; }
  int measured() const;
  void paintEvent(int event) override;
  std::function<void()> on_click = [] {};
 private:
  int width_;
  int parts_[1];
};
enum class Kind { A, B };
inline constexpr int kLimit = 4;
}  // namespace vek::app::shelf
"""

SOURCE = """\
#include "app/shelf/shelf.h"
namespace vek::app::shelf {
namespace {
int helper() { return wired(1) + Box().width(); }
}  // namespace
int wired(int x) { return x + helper(); }
int seam(int x) { return x; }
int dead(int x) { return x; }
int Box::measured() const { return width_; }
void Box::paintEvent(int) {}
std::function<void(int)> make_handler(std::string name) { return [name](int) {}; }
}  // namespace vek::app::shelf
"""

TEST = """\
#include "app/shelf/shelf.h"
TEST(Shelf, Seam) { EXPECT_EQ(vek::app::shelf::seam(2), 2); }
TEST(Shelf, Handler) { vek::app::shelf::make_handler("x")(1); vek::app::shelf::Box b; b.measured(); }
"""


class Tree:
    def __init__(self, case, allowed=""):
        folder = tempfile.TemporaryDirectory()
        case.addCleanup(folder.cleanup)
        self.root = folder.name
        self.write("app/shelf/shelf.h", HEADER)
        self.write("app/shelf/shelf.cpp", SOURCE)
        self.write("app/tests/shelf_test.cpp", TEST)
        self.allowed = self.write("allowed.txt", textwrap.dedent(allowed))

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
        return full

    def check(self):
        return tof.check(self.root, self.allowed)


class TestOnlyFunctions(unittest.TestCase):
    def test_the_declarations_a_header_makes(self):
        names = [name for name, _ in tof.declarations(HEADER)]
        self.assertEqual(names, ["wired", "seam", "dead", "make_handler", "Box", "width", "measured"])

    def test_the_two_lists(self):
        tree = Tree(self)
        found = tof.scan(tree.root)
        self.assertEqual(sorted(found["test-only"]), ["make_handler", "measured", "seam"])
        self.assertEqual(sorted(found["uncalled"]), ["dead"])
        self.assertEqual(found["uncalled"]["dead"], ("app/shelf/shelf.h", 8))

    def test_the_check_against_the_allow_list(self):
        cases = [
            ("nothing listed: the test-only and the uncalled ones fail", "", [
                "app/shelf/shelf.h:7: seam: only tests call it",
                "app/shelf/shelf.h:10: make_handler: only tests call it",
                "app/shelf/shelf.h:14: measured: only tests call it",
                "app/shelf/shelf.h:8: dead: nothing calls it",
            ]),
            ("every one listed with a reason: it passes", """\
                test-only seam: a test seam
                test-only make_handler: the gallery's
                test-only measured: a test seam
                uncalled dead: nothing places it yet
                """, []),
            ("a listed one that is called now fails, as does one that is gone", """\
                test-only seam: a test seam
                test-only make_handler: the gallery's
                test-only measured: a test seam
                uncalled dead: nothing places it yet
                test-only wired: once only tests called it
                uncalled vanished: deleted since
                """, [
                "test-only wired is no longer test-only",
                "uncalled vanished is no longer uncalled",
            ]),
            ("listed under the other kind: both sides fail", """\
                test-only seam: a test seam
                test-only make_handler: the gallery's
                test-only measured: a test seam
                test-only dead: nothing places it yet
                """, [
                "dead: nothing calls it",
                "test-only dead is no longer test-only",
            ]),
            ("an entry without a reason, or of no known kind, fails", """\
                test-only seam:
                test-only make_handler: the gallery's
                test-only measured: a test seam
                unused dead: nothing places it yet
                """, [
                "seam is kept without a reason",
                "not \"test-only NAME: reason\"",
                "dead: nothing calls it",
            ]),
        ]
        for title, allowed, expected in cases:
            with self.subTest(title):
                problems = Tree(self, allowed).check()
                self.assertEqual(len(problems), len(expected), "\n".join(problems))
                for want, got in zip(expected, problems):
                    self.assertIn(want, got)

    def test_a_product_call_takes_it_off_both_lists(self):
        tree = Tree(self)
        tree.write("app/shelf/user.cpp", "int use() { return vek::app::shelf::seam(1) + dead(2); }\n")
        found = tof.scan(tree.root)
        self.assertNotIn("seam", found["test-only"])
        self.assertNotIn("dead", found["uncalled"])


if __name__ == "__main__":
    unittest.main()
