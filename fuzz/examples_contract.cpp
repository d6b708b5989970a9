// The examples-file reader's promises, checked on one input: the input is the text of an
// examples file in a folder of its own, beside small meshes, clouds and images (good ones and
// bad ones) that its paths can name, so that both the refusals of the text and whole reads of
// every file it names are reached.
#include "contracts.h"

#include "platform/printable.h"
#include "presentation/examples_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Aborts instead of returning an error, so that libFuzzer records the current input as a crash and
// the replay program stops on it. No static destructor runs after abort(), so the temporary folder
// stays on disk.
[[noreturn]] void Broken(const std::string& what)
{
    std::fprintf(stderr, "halvren fuzz: the examples-file reader broke its promise: %s\n",
                 what.c_str());
    std::abort();
}

// An image 6 x 4 pixels, three of them white (grey, 8 bits), and one 2 x 2 all black.
const unsigned char BRIGHT_PNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00, 0x88,
    0x6f, 0x11, 0x9f, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60,
    0x80, 0x82, 0xff, 0x60, 0xc4, 0x80, 0xc4, 0x65, 0x00, 0x00, 0x26, 0xf5, 0x02, 0xfe, 0xc8,
    0x1e, 0x96, 0x6f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const unsigned char DARK_PNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x00, 0x00, 0x00,
    0x00, 0x57, 0xdd, 0x52, 0xf8, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78,
    0xda, 0x63, 0x60, 0x00, 0x01, 0x00, 0x00, 0x06, 0x00, 0x01, 0x6d, 0x28, 0x10, 0x2f,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The files beside the examples file, by the short names the seed corpus and the dictionary
// use.
struct Neighbour
{
    const char* name;
    std::string bytes;
};

// Makes a fresh list at each call. TheFolder writes these files and ~Folder deletes them by the
// same list, so an entry added here is both created and cleaned up.
std::vector<Neighbour> Neighbours()
{
    // Stops before end_header, so that m.ply can still declare its faces while p.ply ends the
    // header at once.
    const std::string plyHead = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\n"
                                "property float y\nproperty float z\n";
    // Among the bad cases, g.ply announces nine vertices but gives them no properties, 1e308 in
    // c.xyz fits a double but not a float, e.txt has a comment and no points, and x.png is cut off
    // after 40 bytes.
    return {
        // a square of two triangles, and the same four corners without faces
        {"m.ply", plyHead + "element face 2\nproperty list uchar int vertex_indices\n"
                            "end_header\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n"},
        {"p.ply", plyHead + "end_header\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"},
        {"t.obj", "v 0 0 0\nv 2 0 0\nv 0 2 1\nf 1 2 3\n"},
        {"s.stl", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                  "vertex 0 1 0\nendloop\nendfacet\nendsolid s\n"},
        {"g.ply", "ply\nformat ascii 1.0\nelement vertex 9\nend_header\n1\n"},
        // clouds and image points as text
        {"c.txt", "# x y z\n1 2 3\n-1 0.5 2e-1\r\n\n0,0,0\n"},
        {"c.xyz", "1e308 1e308 1e308\n-1e308 -1e308 -1e308\n"},
        {"e.txt", "# nothing\n"},
        {"i.txt", "1 2\n3.5 4\n"},
        {"i.png", std::string(reinterpret_cast<const char*>(BRIGHT_PNG), sizeof BRIGHT_PNG)},
        {"d.png", std::string(reinterpret_cast<const char*>(DARK_PNG), sizeof DARK_PNG)},
        {"x.png", std::string(reinterpret_cast<const char*>(BRIGHT_PNG), 40)},
    };
}

struct Folder
{
    std::string path;
    std::string file; // where each input is written
    ~Folder()
    {
        for (const Neighbour& n : Neighbours())
            unlink((path + "/" + n.name).c_str());
        unlink(file.c_str());
        // rmdir removes only an empty folder, hence the files go first.
        rmdir(path.c_str());
    }
};

const Folder& TheFolder()
{
    // Made at the first input and kept for the whole process, so later inputs rewrite only x.hvx;
    // a normal exit runs ~Folder.
    static const Folder folder = []
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/halvren-fuzz-XXXXXX";
        // mkdtemp replaces the six X's in place, so it needs a writable, null-terminated copy; the
        // folder's name is read back from this buffer.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            Broken("no temporary folder for the examples file: " +
                   std::string(std::strerror(errno)));
        Folder made;
        made.path = buffer.data();
        made.file = made.path + "/x.hvx";
        for (const Neighbour& n : Neighbours())
        {
            std::ofstream out(made.path + "/" + n.name, std::ios::binary);
            out << n.bytes;
            if (!out)
                Broken("cannot write " + made.path + "/" + n.name);
        }
        return made;
    }();
    return folder;
}

// One printable line of UTF-8, as Printable makes it: no control characters, no C1 controls,
// no byte-order mark, no broken sequences.
std::string LineProblem(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end)
    {
        // A length of 0 stands for bytes that form no valid sequence at p. It must be handled
        // before the step at the end of the loop, which would otherwise never advance.
        const std::size_t n = Utf8SequenceLength(p, end);
        if (n == 0)
            return "a byte that is not UTF-8 at " + std::to_string(p - (end - text.size()));
        // A line feed is 0x0a, so a message of two lines fails here too.
        if (n == 1 && (*p < 0x20 || *p == 0x7f))
            return "a control character at " + std::to_string(p - (end - text.size()));
        // U+0080 to U+009F are encoded as c2 80 to c2 9f, so U+0085 (c2 85) is caught while the
        // no-break space, c2 a0, passes.
        if (n == 2 && p[0] == 0xc2 && p[1] < 0xa0)
            return "a C1 control at " + std::to_string(p - (end - text.size()));
        if (n == 3 && p[0] == 0xef && p[1] == 0xbb && p[2] == 0xbf)
            return "a byte-order mark";
        p += n;
    }
    return std::string();
}

// True for an empty vector, so callers check for emptiness themselves.
bool AllFinite(const std::vector<float>& values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool AllFinite(const std::vector<double>& values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The order of the checks matters: the centroid is computed only once the cloud is known to be
// non-empty, in whole triples and finite, so that the division by n is defined. The index i counts
// from zero, the messages from one.
void CheckExample(const UserExample& e, std::size_t i)
{
    const std::string which = "example " + std::to_string(i + 1) + " ";
    if (e.dCmPerUnit != 0.1 && e.dCmPerUnit != 1.0 && e.dCmPerUnit != 100.0)
        Broken(which + "has " + std::to_string(e.dCmPerUnit) + " cm a unit");
    if (e.nTriangles == 0)
        Broken(which + "was accepted without triangles");
    if (e.arrImagePoints.empty() || e.arrImagePoints.size() % 2 != 0 ||
        !AllFinite(e.arrImagePoints))
        Broken(which + "holds " + std::to_string(e.arrImagePoints.size()) +
               " image coordinates, or one that is not finite");
    if (e.arrCloud.empty() || e.arrCloud.size() % 3 != 0 || !AllFinite(e.arrCloud))
        Broken(which + "holds " + std::to_string(e.arrCloud.size()) +
               " cloud coordinates, or one that is not finite");
    // The cloud about its centroid.
    const std::size_t n = e.arrCloud.size() / 3;
    for (int k = 0; k < 3; ++k)
    {
        double sum = 0.0, largest = 0.0;
        for (std::size_t j = 0; j < n; ++j)
        {
            sum += e.arrCloud[3 * j + k];
            largest = std::max(largest, std::fabs(double(e.arrCloud[3 * j + k])));
        }
        // The tolerance grows with the coordinates, as rounding does: with a largest one of 2000
        // the mean may be off by 0.02, and for a cloud within 1 of the origin by 1e-5.
        if (std::fabs(sum / double(n)) > 1e-5 * std::max(1.0, largest))
            Broken(which + "has its cloud's centroid at " + std::to_string(sum / double(n)) +
                   " on axis " + std::to_string(k));
    }
    // The start orientation is a rotation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            double dot = 0.0;
            for (int k = 0; k < 3; ++k)
                dot += e.matStart.m[r][k] * e.matStart.m[c][k];
            // The rows must have length one and stand at right angles, so the product is 1 for a
            // row with itself and 0 for two different rows. The isfinite test is needed because a
            // NaN makes the comparison false and would pass.
            if (!std::isfinite(dot) || std::fabs(dot - (r == c ? 1.0 : 0.0)) > 1e-9)
                Broken(which + "starts turned by a matrix that is not a rotation");
        }
}

bool SameSet(const UserExampleSet& a, const UserExampleSet& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].arrCloud != b[i].arrCloud || a[i].arrImagePoints != b[i].arrImagePoints ||
            a[i].nTriangles != b[i].nTriangles || a[i].dCmPerUnit != b[i].dCmPerUnit)
            return false;
    return true;
}

// A set that CheckExample would not let through, since 42 is not among the scales it allows. A
// change made during a refusal shows against it, and so does a reader that reports success without
// filling the set.
UserExampleSet Sentinel()
{
    UserExample e;
    e.dCmPerUnit = 42.0;
    e.arrCloud = {1.0f, 2.0f, 3.0f};
    return UserExampleSet{e};
}
} // namespace

void CheckExamplesFileContract(const std::uint8_t* data, std::size_t size)
{
    const Folder& folder = TheFolder();
    {
        // The inner block closes the stream, and so flushes the bytes, before ReadExamplesFile
        // opens the file; trunc drops what is left of a longer earlier input.
        std::ofstream out(folder.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            Broken("cannot write the input to " + folder.file);
    }

    UserExampleSet set = Sentinel();
    std::string error;
    const bool bAccepted = ReadExamplesFile(folder.file, &set, &error);
    if (!bAccepted)
    {
        if (!SameSet(set, Sentinel()))
            Broken("a refused file changed the caller's examples");
        // The name is expected as Printable gives it, because TMPDIR can put unprintable bytes
        // into the path.
        if (error.rfind(Printable(folder.file) + ": ", 0) != 0)
            Broken("the refusal does not start with the file's name: " + Printable(error));
        if (error.size() <= folder.file.size() + 2)
            Broken("the refusal gives no reason: " + error);
        const std::string problem = LineProblem(error);
        if (!problem.empty())
            Broken("the refusal is not one printable line (" + problem + "): " + Printable(error));
    }
    else
    {
        if (!error.empty())
            Broken("an accepted file came with an error: " + Printable(error));
        if (set.empty() || set.size() > 1000)
            Broken("an accepted file holds " + std::to_string(set.size()) + " examples");
        for (std::size_t i = 0; i < set.size(); ++i)
            CheckExample(set[i], i);
    }

    // The same file read again gives the same answer.
    UserExampleSet again = Sentinel();
    std::string errorAgain;
    const bool bAgain = ReadExamplesFile(folder.file, &again, &errorAgain);
    // After a refusal only the verdict and the message are compared. The sets can be compared
    // exactly because CheckExample has found the first one's coordinates finite; a NaN would
    // differ even from itself.
    if (bAgain != bAccepted || errorAgain != error || (bAccepted && !SameSet(set, again)))
        Broken("a second reading of the same file gave another answer: " + Printable(errorAgain));
}
