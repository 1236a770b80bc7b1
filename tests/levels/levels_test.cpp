// The level map of the top README.md against every #include of engine/,
// platform/ and app/: a lower folder never includes a higher one, only
// platform/ includes Qt, the engine never includes app/ and the platform
// includes neither. The map is read from README.md, so a new folder is one
// row there and nothing here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const char* const kTrees[] = {"engine", "platform", "app"};

// Folder -> level, from the rows of the README's "Level map" table (first row
// lowest). Folders on one row share a level.
using LevelMap = std::map<std::string, int>;

// The backticked folder names of the first cell of each row of the table that
// follows the "## Level map" heading. Empty when the heading or the table is
// missing; a folder named twice is reported in *error.
LevelMap ReadLevelMap(std::istream& in, std::string* error) {
    LevelMap map;
    std::string line;
    bool inSection = false, inTable = false;
    int row = 0;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            if (inSection) break;
            inSection = line == "## Level map";
            continue;
        }
        if (!inSection) continue;
        if (line.empty() || line[0] != '|') {
            if (inTable) break;
            continue;
        }
        const bool first = !inTable;
        inTable = true;
        if (first || line.find("---") != std::string::npos) continue;  // header, rule
        const size_t end = line.find('|', 1);
        const std::string cell = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        static const std::regex kName("`([^`]+)`");
        bool any = false;
        for (std::sregex_iterator it(cell.begin(), cell.end(), kName), stop; it != stop; ++it) {
            const std::string folder = (*it)[1];
            if (!map.emplace(folder, row).second && error) *error += folder + " is on two rows; ";
            any = true;
        }
        if (any) ++row;
    }
    return map;
}

struct Finding {
    std::string file;  // relative to the root, with '/'
    int line;
    std::string include;
    std::string reason;
};

std::string TreeOf(const std::string& path) { return path.substr(0, path.find('/')); }

// The map folder that holds the path: the longest listed folder that is a
// prefix of it. A tree root (engine, platform, app) holds only the files
// directly in it; anything else outside the map has no folder.
std::optional<std::string> FolderOf(const LevelMap& map, const std::string& path) {
    std::string dir = path;
    for (size_t slash = dir.rfind('/'); slash != std::string::npos; slash = dir.rfind('/')) {
        dir.resize(slash);
        if (map.count(dir) != 0) {
            const bool root = dir.find('/') == std::string::npos;
            if (root && path.find('/', dir.size() + 1) != std::string::npos) return std::nullopt;
            return dir;
        }
    }
    return std::nullopt;
}

bool IsQtHeader(const std::string& name) {
    static const std::regex kQt(R"(^(Q[A-Za-z0-9_]*(/.*)?|qpa/.*|q[a-z0-9_]*\.h)$)");
    return std::regex_match(name, kQt);
}

bool IsSource(const fs::path& p) {
    static const char* const kExt[] = {".h", ".hpp", ".cpp", ".cc", ".inl", ".ipp"};
    const std::string ext = p.extension().string();
    return std::any_of(std::begin(kExt), std::end(kExt), [&](const char* e) { return ext == e; });
}

// The project path an include names, relative to the root: a path that
// starts at a tree root as written, or one relative to the including file.
std::optional<std::string> ProjectPath(const fs::path& root, const std::string& file, const std::string& name) {
    for (const char* tree : kTrees) {
        if (name.rfind(std::string(tree) + "/", 0) == 0) return fs::path(name).lexically_normal().generic_string();
    }
    const fs::path beside = (root / file).parent_path() / name;
    if (!fs::exists(beside)) return std::nullopt;
    const std::string rel = fs::relative(fs::weakly_canonical(beside), fs::weakly_canonical(root)).generic_string();
    if (rel.rfind("..", 0) == 0) return std::nullopt;
    return rel;
}

// Why `file` may not include `target` (both relative to the root); empty
// when it may.
std::string Verdict(const LevelMap& map, const std::string& file, const std::string& target) {
    const std::string from = TreeOf(file), to = TreeOf(target);
    if (from == "platform" && to != "platform") return "the platform includes nothing of " + to + "/";
    if (from == "engine" && to == "app") return "the engine never includes app/";
    if (std::find(std::begin(kTrees), std::end(kTrees), to) == std::end(kTrees)) return "";
    const auto a = FolderOf(map, file), b = FolderOf(map, target);
    if (!b) return target + " lies in a folder that is not in the level map";
    if (!a || *a == *b) return "";
    if (map.at(*b) == map.at(*a)) return *b + " is on the level of " + *a;
    if (map.at(*b) > map.at(*a)) return *b + " lies above " + *a;
    return "";
}

std::vector<Finding> CheckTree(const fs::path& root, const LevelMap& map) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Finding> out;
    for (const char* tree : kTrees) {
        if (!fs::is_directory(root / tree)) continue;
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(root / tree)) {
            if (e.is_regular_file() && IsSource(e.path())) {
                files.push_back(fs::relative(e.path(), root).generic_string());
            }
        }
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            if (!FolderOf(map, file)) {
                out.push_back({file, 0, "", "its folder is not in the level map"});
                continue;
            }
            std::ifstream in(root / file);
            std::string text;
            std::smatch m;
            for (int n = 1; std::getline(in, text); ++n) {
                if (!std::regex_search(text, m, kInclude)) continue;
                const std::string name = m[2];
                if (m[1] == "<" && IsQtHeader(name)) {
                    if (TreeOf(file) != "platform") out.push_back({file, n, name, "only platform/ includes Qt"});
                    continue;
                }
                const auto target = ProjectPath(root, file, name);
                if (!target) continue;
                const std::string why = Verdict(map, file, *target);
                if (!why.empty()) out.push_back({file, n, name, why});
            }
        }
    }
    return out;
}

std::string Describe(const std::vector<Finding>& findings) {
    std::ostringstream s;
    for (const Finding& f : findings) {
        s << f.file << ":" << f.line << ": " << (f.include.empty() ? "" : f.include + ": ") << f.reason << "\n";
    }
    return s.str();
}

TEST(Levels, EveryIncludeOfTheTreeKeepsTheLevelMap) {
    std::ifstream readme(fs::path(KV_SOURCE_DIR) / "README.md");
    ASSERT_TRUE(readme) << "README.md not found";
    std::string error;
    const LevelMap map = ReadLevelMap(readme, &error);
    EXPECT_EQ(error, "");
    ASSERT_FALSE(map.empty()) << "README.md has no \"## Level map\" table";
    const auto findings = CheckTree(KV_SOURCE_DIR, map);
    EXPECT_TRUE(findings.empty()) << Describe(findings);
}

// A small tree with one file per case, checked against a small map.
constexpr const char* kReadme = R"(# x
## Level map

| folders | note |
|---|---|
| `platform/win` | |
| `engine/encoding` | |
| `engine/base` | |
| `engine/image` | |
| `engine/brush`, `engine/view` | siblings |
| `platform/vcl` | |
| `app/shell` | |
| `app` | |

## After
| `engine/late` | not part of the map |
)";

struct PlantCase {
    const char* file;
    const char* include;  // the text after #include
    const char* reason;   // part of the finding, or "" for none
};

const PlantCase kPlants[] = {
    {"engine/image/up.h", "\"engine/brush/b.h\"", "engine/brush lies above engine/image"},
    {"engine/base/up.h", "\"engine/image/i.h\"", "engine/image lies above engine/base"},
    {"engine/image/rel.h", "\"../brush/b.h\"", "engine/brush lies above engine/image"},
    {"engine/brush/side.h", "\"engine/view/v.h\"", "engine/view is on the level of engine/brush"},
    {"engine/image/qt.cpp", "<QImage>", "only platform/ includes Qt"},
    {"engine/image/qt2.cpp", "<QtGui/QImage>", "only platform/ includes Qt"},
    {"engine/base/app.h", "\"app/shell/s.h\"", "the engine never includes app/"},
    {"platform/vcl/eng.h", "\"engine/base/b.h\"", "the platform includes nothing of engine/"},
    {"engine/late/x.h", "<vector>", "its folder is not in the level map"},
    {"engine/base/unknown.h", "\"engine/late/x.h\"", "not in the level map"},
    {"engine/new.h", "<vector>", "its folder is not in the level map"},
    // allowed
    {"engine/brush/down.h", "\"engine/image/i.h\"", ""},
    {"engine/base/enc.h", "\"engine/encoding/e.h\"", ""},
    {"engine/base/win.h", "\"platform/win/w.h\"", ""},
    {"engine/view/floating/f.h", "\"engine/view/v.h\"", ""},
    {"engine/view/sub.h", "\"engine/view/floating/f.h\"", ""},
    {"platform/win/qt.cpp", "<QWidget>", ""},
    {"platform/vcl/w.h", "\"platform/win/w.h\"", ""},
    {"app/shell/s.h", "\"platform/vcl/v.h\"", ""},
    {"app/main.cpp", "\"app/shell/s.h\"", ""},
    {"engine/image/std.h", "<vector>", ""},
    {"engine/image/lib.h", "\"png.h\"", ""},
};

TEST(Levels, PlantedIncludesAreFoundAndAllowedOnesPass) {
    const fs::path root = kvtest::MakeTempDir();
    std::istringstream readme(kReadme);
    std::string error;
    const LevelMap map = ReadLevelMap(readme, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(map.count("engine/late"), 0u);  // a table of a later section is not the map
    for (const PlantCase& c : kPlants) {
        SCOPED_TRACE(c.file);
        const fs::path dir = root / "tree";
        fs::remove_all(dir);
        // Every include target exists, so relative includes resolve.
        for (const char* f : {"engine/brush/b.h", "engine/image/i.h", "engine/view/v.h", "engine/base/b.h",
                              "engine/encoding/e.h", "engine/view/floating/f.h", "platform/win/w.h",
                              "platform/vcl/v.h", "app/shell/s.h"}) {
            fs::create_directories((dir / f).parent_path());
            std::ofstream(dir / f) << "#pragma once\n";
        }
        fs::create_directories((dir / c.file).parent_path());
        std::ofstream(dir / c.file) << "// planted\n#include " << c.include << "\n";
        const auto findings = CheckTree(dir, map);
        const std::string text = Describe(findings);
        if (*c.reason == 0) {
            EXPECT_TRUE(findings.empty()) << text;
        } else {
            ASSERT_EQ(findings.size(), 1u) << text;
            EXPECT_EQ(findings[0].file, c.file);
            EXPECT_NE(findings[0].reason.find(c.reason), std::string::npos) << text;
        }
    }
    fs::remove_all(root);
}

TEST(Levels, AFolderOnTwoRowsIsReported) {
    std::istringstream readme("## Level map\n| f |\n|---|\n| `engine/base` |\n| `engine/base`, `engine/image` |\n");
    std::string error;
    const LevelMap map = ReadLevelMap(readme, &error);
    EXPECT_NE(error.find("engine/base is on two rows"), std::string::npos);
    EXPECT_EQ(map.at("engine/image"), 1);
}

}  // namespace
