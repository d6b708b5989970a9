// Examples files: what the reader takes from meshes, images and clouds in their units, and every
// refusal, seen where a person meets it (--check, --examples, File > Open), with nothing changed.
#include "examples_support.h"
#include "headless_session.h"
#include "trial_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using cli::RunHalvren;
using cli::RunResult;
using cli::TempDir;
using examples::Example;
using examples::PointsPly;
using examples::SquarePly;
using examples::WriteImage;

namespace
{
// Bounds, sum and count of a point list, gathered by ExtentOf. With no points Size is a huge
// negative number and Mean divides 0 by 0, so neither means anything until n is above 0.
struct Extent
{
    // The bounds start inside out, so the first point replaces both of them on each axis.
    double lo[3] = {1e300, 1e300, 1e300};
    double hi[3] = {-1e300, -1e300, -1e300};
    double sum[3] = {0, 0, 0};
    std::size_t n = 0;
    double Size(int k) const { return hi[k] - lo[k]; }
    double Mean(int k) const { return sum[k] / static_cast<double>(n); }
};

// Reads the list as x, y, z triples; one or two numbers left over at the end are ignored. The sums
// are kept in double so that adding floats loses little.
Extent ExtentOf(const std::vector<float>& xyz)
{
    Extent e;
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3, ++e.n)
        for (int k = 0; k < 3; ++k)
        {
            e.lo[k] = std::min(e.lo[k], double(xyz[i + k]));
            e.hi[k] = std::max(e.hi[k], double(xyz[i + k]));
            e.sum[k] += xyz[i + k];
        }
    return e;
}

// A good file of one example, in the units given: a square 10 cm on a side far from the origin,
// a cloud 4 cm wide and image points from a PNG.
std::string GoodFile(const TempDir& t, const std::string& units, double unitsPerCm)
{
    t.Write("square-" + units + ".ply",
            SquarePly(10 * unitsPerCm, 30 * unitsPerCm, -20 * unitsPerCm, 5 * unitsPerCm));
    // Only x is scaled by the unit; y and z stay 1 and 7 in every file, which is why the test
    // compares the cloud's width in x alone. The comment line, the blank line and the carriage
    // return are there for the reader to cope with. In metres x is written as 0.020000, which the
    // six decimals of to_string hold in full.
    t.Write("cloud-" + units + ".txt", "# x y z\n" + std::to_string(2 * unitsPerCm) + " 0 0\n\n" +
                                           std::to_string(-2 * unitsPerCm) + " 1 7\r\n0 0 0\n");
    // These three bright pixels must come back as x, y pairs in this same order, which runs row by
    // row from the top.
    WriteImage(t, "view.png", 20, 10, {{2, 3}, {17, 3}, {9, 8}});
    // The mesh, image and cloud are given as bare names beside the examples file, not as full
    // paths.
    return t.Write("good-" + units + ".hvx",
                   Example({"mesh = \"square-" + units + ".ply\"", "image = \"view.png\"",
                            "cloud = \"cloud-" + units + ".txt\"", "rotation = [30, -20, 0]",
                            "units = \"" + units + "\""}));
}
} // namespace

TEST(ExamplesFile, MeshesCloudsAndImagesAreReadInTheirUnitsAboutTheirCentroids)
{
    TempDir t;
    // The files describe the same object in three units, so one set of expected centimetres serves
    // all: a side of 100 mm, 10 cm or 0.1 m must read as 10.
    const struct
    {
        const char* units;
        double perCm;
    } cases[] = {{"mm", 10.0}, {"cm", 1.0}, {"m", 0.01}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.units);
        UserExampleSet set;
        std::string error;
        ASSERT_TRUE(ReadExamplesFile(GoodFile(t, c.units, c.perCm), &set, &error)) << error;
        ASSERT_EQ(set.size(), 1u);
        const UserExample& e = set[0];
        EXPECT_EQ(e.nTriangles, 2u);
        const Extent mesh = ExtentOf(e.arrPositions);
        // The tolerance leaves room for coordinates that went through decimal text and float far
        // from the origin before being centred.
        EXPECT_NEAR(mesh.Size(0), 10.0, 1e-4);
        EXPECT_NEAR(mesh.Size(1), 10.0, 1e-4);
        EXPECT_NEAR(mesh.Size(2), 0.0, 1e-6);
        // The square is moved to its centroid, wherever the file put it.
        EXPECT_NEAR(mesh.lo[0], -5.0, 1e-4);
        EXPECT_NEAR(mesh.lo[1], -5.0, 1e-4);
        EXPECT_NEAR(mesh.lo[2], 0.0, 1e-4);
        // Facing the viewer: every normal is +z.
        for (std::size_t i = 0; i < e.arrNormals.size(); i += 3)
            EXPECT_FLOAT_EQ(e.arrNormals[i + 2], 1.0f);
        const Extent cloud = ExtentOf(e.arrCloud);
        // Three points, so the comment and the blank line were not counted.
        EXPECT_EQ(cloud.n, 3u);
        EXPECT_NEAR(cloud.Size(0), 4.0, 1e-4);
        // The file's y and z averages are not 0, so this fails on any axis that is left uncentred.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(cloud.Mean(k), 0.0, 1e-5);
        EXPECT_EQ(e.arrImagePoints, (std::vector<double>{2, 3, 17, 3, 9, 8}));
        // The file gives neither image_offset nor image_scale.
        EXPECT_FALSE(e.bImagePlaced);
        // The file's three angles must reach OrientationFromAngles in the same order and in
        // degrees; swapped or negated angles would change the matrix.
        const CMatrix3 start = OrientationFromAngles(30, -20, 0);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_DOUBLE_EQ(e.matStart.m[r][k], start.m[r][k]);
    }
}

TEST(ExamplesFile, OtherFormatsAndImagePointsGivenAsText)
{
    TempDir t;
    // Four vertices and two faces: a reader that counted vertices instead of faces would not give
    // 2 triangles.
    t.Write("tri.obj", "v 0 0 0\nv 4 0 0\nv 0 4 0\nv 0 0 4\nf 1 2 3\nf 1 3 4\n");
    t.Write("tri.stl", "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\n"
                       "vertex 0 2 0\nendloop\nendfacet\nendsolid t\n");
    // An OBJ file with vertices and no faces is enough for a cloud, though a mesh needs triangles.
    t.Write("cloud.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n");
    t.Write("cloud.ply", PointsPly({{0, 0, 0}, {6, 0, 0}}));
    // Numbers may be separated by a space or by a comma, and need not be whole.
    t.Write("points.txt", "10 20\n# a comment\n11.5, 21\n");
    // The two examples use different units and placements, so a setting carried over from the
    // first to the second would show. The second names its mesh by a full path, the first by a
    // bare name.
    const std::string path = t.Write(
        "more.hvx",
        Example({"mesh = \"tri.obj\"", "image_points = \"points.txt\"", "cloud = \"cloud.obj\"",
                 "units = \"cm\"", "image_offset = [1, -2]", "image_scale = [0.5, 0.25]"}) +
            Example({"mesh = \"" + t.Path() + "/tri.stl\"", "image_points = \"points.txt\"",
                     "cloud = \"cloud.ply\"", "units = \"mm\""}));
    UserExampleSet set;
    std::string error;
    ASSERT_TRUE(ReadExamplesFile(path, &set, &error)) << error;
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].nTriangles, 2u);
    EXPECT_EQ(ExtentOf(set[0].arrCloud).n, 4u);
    EXPECT_EQ(set[0].arrImagePoints, (std::vector<double>{10, 20, 11.5, 21}));
    // Placement counts as given only here, where offset and scale appear together; one without the
    // other is refused, as the table of refusals shows.
    EXPECT_TRUE(set[0].bImagePlaced);
    EXPECT_EQ(set[0].dImageOffset[1], -2.0);
    EXPECT_EQ(set[0].dImageScale[0], 0.5);
    EXPECT_EQ(set[1].nTriangles, 1u);
    // 2 mm in the file are 0.2 cm, and the cloud's 6 mm are 0.6 cm.
    EXPECT_NEAR(ExtentOf(set[1].arrPositions).Size(0), 0.2, 1e-6);
    EXPECT_NEAR(ExtentOf(set[1].arrCloud).Size(0), 0.6, 1e-6);
}

namespace
{
// One refused file. The name also becomes the file's name, the trace label and part of the render
// folder's name, so it must be unique and fit for a path.
struct RefusalCase
{
    const char* name;
    std::string text;                 // the examples file; none is written for "-"
    std::vector<std::string> mustSay; // after the file's path, in this order
};

// Each refused file of the table, written into 't'; its path.
std::string WriteCase(const TempDir& t, const RefusalCase& c)
{
    // The path is returned even when nothing is written, which is how the "missing" case gets a
    // name that does not exist.
    const std::string path = t.Path() + "/" + c.name + ".hvx";
    if (c.text != "-")
        t.Write(std::string(c.name) + ".hvx", c.text);
    return path;
}

// Writes the meshes, clouds and images the cases refer to and returns the table; the examples
// files themselves come later from WriteCase. The same directory must be used for both and must
// outlive the cases.
std::vector<RefusalCase> RefusalCases(const TempDir& t)
{
    t.Write("square.ply", SquarePly(10));
    t.Write("cloud.txt", "0 0 0\n1 1 1\n");
    t.Write("garbage.ply", "hello\n");
    t.Write("empty.txt", "# nothing was recovered\n\n");
    t.Write("points-only.ply", PointsPly({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    t.Write("bad-number.txt", "1 2 3\n1 2 x\n");
    t.Write("two-numbers.txt", "1 2\n");
    WriteImage(t, "dark.png", 8, 8, {});
    WriteImage(t, "view.png", 8, 8, {{1, 1}});
    t.Write("not-a.png", "GIF89a");
    // Builds a valid example with some lines changed, so that each case has just one thing wrong.
    // "mesh = 7" replaces the mesh line, "colour = ..." adds a line because no such key is there,
    // and "units" without an equals sign only removes the line.
    const auto good = [](const std::vector<std::string>& changes)
    {
        std::vector<std::string> lines{"mesh = \"square.ply\"", "image = \"view.png\"",
                                       "cloud = \"cloud.txt\"", "units = \"cm\""};
        for (const std::string& change : changes)
        {
            // Without a space the search finds nothing and substr takes the whole text, so "units"
            // is its own key.
            const std::string key = change.substr(0, change.find(' '));
            // The space after the key is part of the comparison, so a key matches only as a whole
            // word. A change to "image_points" therefore leaves the "image" line in place, which
            // is what the "image-both" case needs.
            auto it = std::find_if(lines.begin(), lines.end(),
                                   [&](const std::string& l)
                                   { return l.compare(0, key.size() + 1, key + " ") == 0; });
            if (it != lines.end())
                it->clear();
            if (change.find('=') != std::string::npos)
                lines.push_back(change);
        }
        return Example(lines);
    };
    // Each list holds pieces of the message in order. It is split where a full path stands, since
    // the temporary directory differs from run to run, and where a library or the system words the
    // reason. Examples are counted from 1: "second-bad" has a good example first and must name
    // example 2.
    return {
        {"missing", "-", {"cannot be read: ", std::strerror(ENOENT)}},
        {"not-toml", "[[example]\nmesh = 1\n", {": line 1, column ", "not TOML: "}},
        {"empty", "", {": holds no [[example]] table"}},
        {"top-key", "title = \"x\"\n" + good({}), {": unknown key 'title'"}},
        {"unknown-key", good({"colour = \"red\""}), {": example 1: unknown key 'colour'"}},
        {"second-bad",
         good({}) + good({"units = \"inch\""}),
         {": example 2: units must be \"mm\", \"cm\" or \"m\""}},
        {"no-units", good({"units"}), {": example 1: units is missing"}},
        {"rotation-range",
         good({"rotation = [400, 0, 0]"}),
         {": example 1: rotation holds 400, which is not from -360 to 360"}},
        {"rotation-short",
         good({"rotation = [1, 2]"}),
         {": example 1: rotation must be a list of 3 numbers"}},
        {"scale-zero",
         good({"image_offset = [0, 0]", "image_scale = [0, 1]"}),
         {": example 1: image_scale holds 0"}},
        {"offset-alone", good({"image_offset = [0, 0]"}), {": example 1: image_offset and"}},
        {"mesh-missing-file",
         good({"mesh = \"none.ply\""}),
         {": example 1: the mesh '", "none.ply' cannot be read: ", std::strerror(ENOENT)}},
        {"mesh-unreadable",
         good({"mesh = \"garbage.ply\""}),
         {": example 1: the mesh '", "garbage.ply' cannot be read: ", "magic number"}},
        {"mesh-no-triangles",
         good({"mesh = \"points-only.ply\""}),
         {": example 1: the mesh '", "points-only.ply' has no triangles"}},
        {"cloud-unreadable",
         good({"cloud = \"garbage.ply\""}),
         {": example 1: the cloud '", "garbage.ply' cannot be read: ", "magic number"}},
        {"cloud-empty",
         good({"cloud = \"empty.txt\""}),
         {": example 1: the cloud '", "empty.txt' holds no points"}},
        {"cloud-not-a-number",
         good({"cloud = \"bad-number.txt\""}),
         {": example 1: the cloud '", "bad-number.txt', line 2: 'x' is not a number"}},
        {"cloud-two-numbers",
         good({"cloud = \"two-numbers.txt\""}),
         {"two-numbers.txt', line 1: 3 numbers a line are needed, not 2"}},
        {"image-dark",
         good({"image = \"dark.png\""}),
         {": example 1: the image '", "dark.png' has no bright pixels"}},
        {"image-not-png",
         good({"image = \"not-a.png\""}),
         {": example 1: the image '", "not-a.png' is not a PNG the PNG library reads: "}},
        {"image-both",
         good({"image_points = \"two-numbers.txt\""}),
         {": example 1: give one of image and image_points"}},
        {"path-not-text", good({"mesh = 7"}), {": example 1: mesh must be a file name"}},
    };
}

// Whether 'message' names the file and then says each of the case's words, in order.
testing::AssertionResult Says(const std::string& message, const std::string& path,
                              const RefusalCase& c)
{
    // The search for the words begins at the path, so words that appear only before it do not
    // count.
    std::size_t at = message.find(path);
    if (at == std::string::npos)
        return testing::AssertionFailure() << "no path in: " << message;
    for (const std::string& words : c.mustSay)
    {
        // Each search starts where the previous words were found, which enforces the order but
        // lets other text stand between them.
        at = message.find(words, at);
        if (at == std::string::npos)
            return testing::AssertionFailure() << "'" << words << "' missing from: " << message;
    }
    return testing::AssertionSuccess();
}
} // namespace

TEST(ExamplesFile, RefusedFilesSayWhyOnTheCommandLineAndStartNothing)
{
    TempDir t;
    for (const RefusalCase& c : RefusalCases(t))
    {
        SCOPED_TRACE(c.name);
        const std::string path = WriteCase(t, c);
        const RunResult check = RunHalvren({"--check", path}, t);
        // Exit code 3 goes with a refused file in both --check and --render.
        EXPECT_EQ(check.nExit, 3);
        EXPECT_TRUE(check.strOut.empty()) << check.strOut;
        // rfind with position 0 tests only the start of the text, so the program's name has to
        // come first.
        EXPECT_EQ(check.strErr.rfind("halvren: ", 0), 0u) << check.strErr;
        EXPECT_TRUE(Says(check.strErr, path, c));

        const std::string out = t.Path() + "/render-" + c.name;
        // Each case gets a fresh folder, so whatever is found in it later was written by this run
        // alone. The mkdir must succeed, or the emptiness check would mean nothing.
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
        const RunResult render =
            RunHalvren({"--render", out, "--examples", path, "--size", "64x48"}, t);
        EXPECT_EQ(render.nExit, 3);
        EXPECT_TRUE(Says(render.strErr, path, c));
        // Still empty: the file is refused before the first picture is written.
        EXPECT_TRUE(t.Files("/render-" + std::string(c.name)).empty());
    }
    // The counterpart to the refusals: a good file passes the same command with exit code 0, so
    // the 3 above comes from the files and not from the command itself.
    const std::string good = GoodFile(t, "cm", 1.0);
    const RunResult r = RunHalvren({"--check", good}, t);
    EXPECT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(r.strOut, "1 example\n");
}

TEST(ExamplesFile, FileOpenRefusesABadFileInAMessageBoxAndTheScreenStays)
{
    TempDir t;
    const std::vector<RefusalCase> cases = RefusalCases(t);
    HeadlessSession s;
    CHalvrenView* v = s.View();
    ASSERT_NE(v, nullptr);
    // A good file first: its example is shown at once, and stays through every refusal.
    Open(s, GoodFile(t, "mm", 10.0));
    ASSERT_TRUE(s.Host().MessageBoxes().empty()) << s.Host().MessageBoxes()[0].strText;
    ASSERT_NE(v->m_pUserExamples, nullptr);
    EXPECT_EQ(v->m_nMode, MODE_SET_2);
    EXPECT_EQ(v->m_nExample, 0);
    // Kept to compare with after each refusal: an equal pointer means the very same set is still
    // in use, not one that was read again.
    const auto shown = v->m_pUserExamples;
    // Invalidate marks the view for painting and Pump lets the paint happen, so LastFrame is a
    // picture of the current state. The same pair is repeated after each refusal; without it an
    // old frame would be compared with itself.
    s.Host().Invalidate();
    s.Host().Pump();
    const HeadlessFrame before = s.Host().LastFrame();
    // Without pixels, the later comparisons would find two empty pictures equal.
    ASSERT_TRUE(before.bHasPixels);

    std::size_t boxes = 0;
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = WriteCase(t, c);
        Open(s, path);
        // The host keeps earlier boxes, so the count must grow by exactly one per case. Stopping
        // here on a mismatch keeps back() from reading the previous case's message.
        ASSERT_EQ(s.Host().MessageBoxes().size(), ++boxes);
        EXPECT_TRUE(Says(s.Host().MessageBoxes().back().strText, path, c));
        EXPECT_EQ(v->m_pUserExamples, shown);
        EXPECT_EQ(v->m_nMode, MODE_SET_2);
        EXPECT_EQ(v->m_nExample, 0);
        s.Host().Invalidate();
        s.Host().Pump();
        // Compared byte for byte, so even a partial redraw with other data would be noticed.
        EXPECT_EQ(s.Host().LastFrame().rgba, before.rgba);
    }
}

// What the desktop runs for an examples file: a good one is shown at once, a refused one is
// said in a message box and the built-in examples stay.
TEST(ExamplesFile, OpenAtStartShowsTheFileOrSaysWhyInAMessageBox)
{
    TempDir t;
    const std::string good = GoodFile(t, "cm", 1.0);
    // The image and cloud are absent too, but the message expected below speaks of the mesh alone.
    const std::string bad = t.Write("bad.hvx", "[[example]]\nunits = \"cm\"\n");
    const struct
    {
        std::string path;
        std::string shown; // on standard output, where a script run prints its message boxes
        const char* example;
    } cases[] = {
        {good, "", "1 of 1"},
        {bad, "[Halvren] " + bad + ": example 1: mesh is missing\n", "1 of 6"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string shot = t.Path() + "/first.png";
        // The script ends with close so that the program exits by itself and the snapshot is on
        // disk when the run returns.
        const std::string script = t.Write("s.txt", "snapshot " + shot + "\nclose\n");
        const RunResult r =
            RunHalvren({"--open", c.path, "--script", script, "--size", "160x120"}, t);
        // A refused file does not fail the run here, unlike with --check: the message is shown and
        // the program carries on.
        EXPECT_EQ(r.nExit, 0) << r.strErr;
        EXPECT_EQ(r.strOut, c.shown);
        EXPECT_EQ(cli::TextOfPng(shot, "Mode"), "set-2");
        // The set's size tells which examples are on screen: 1 for the file's own, 6 for the
        // built-in ones. The mode is set-2 either way, so it could not tell them apart.
        EXPECT_EQ(cli::TextOfPng(shot, "Example"), c.example);
        // Both cases use the same snapshot name; removing it keeps the second from passing on the
        // first one's picture.
        std::remove(shot.c_str());
    }
}
