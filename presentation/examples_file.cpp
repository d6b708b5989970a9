/*
 * Turns an examples file into a set of ready-to-draw examples, or into one sentence saying why it
 * was refused. ReadExamplesFile parses the TOML and hands each table to ReadExample, which checks
 * the keys and then loads the mesh, the image points and the cloud, in that order. The helpers
 * report trouble by throwing Refusal, which ReadExamplesFile catches and turns into the error
 * text, so a helper must be called from inside one of its try blocks. The first refusal ends the
 * reading, and the caller's set is replaced only once the whole file has been accepted.
 */
#include "presentation/examples_file.h"

#include "geometry/flat_mesh.h"
#include "platform/media_loader.h"
#include "platform/numbers.h"
#include "platform/printable.h"
#include "platform/regular_file.h"

#include <png.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr std::size_t MAX_EXAMPLES_FILE_BYTES = 1 << 20;
constexpr std::size_t MAX_EXAMPLES = 1000;
// The cast comes before the shift, so the shift is done in std::size_t: 256 << 20 is 268,435,456
// bytes.
constexpr std::size_t MAX_TEXT_POINTS_BYTES = std::size_t(256) << 20;
constexpr std::size_t MAX_PNG_BYTES = std::size_t(64) << 20;
// With one grey byte a pixel, this bounds the decoded picture at 8192 x 8192 = 67,108,864 bytes,
// however small the compressed file is.
constexpr unsigned MAX_PNG_SIDE = 8192;
// At this limit ReadMesh's position array alone takes 5,000,000 x 9 floats of 4 bytes, 180 MB. The
// limit is also passed on when a cloud is imported.
constexpr std::size_t MAX_TRIANGLES = 5000000;
constexpr std::size_t MAX_CLOUD_POINTS = 5000000;
// Pixels at least this bright (of 255, as grey) are image points.
constexpr unsigned BRIGHT_GREY = 128;

// ReadExample refuses a key that is not listed here. A new key has to be added both here and to
// the list spelled out in that refusal's message.
const char* const KNOWN_KEYS[] = {"mesh",     "image", "image_points", "cloud",
                                  "rotation", "units", "image_offset", "image_scale"};

// A refusal within one example: its reason, which the reader prefixes with the file and the
// example's number.
struct Refusal
{
    std::string strReason;
};

// Only the name's letters are lowered before comparing, so pszSuffix must itself be in lower case.
// "A.HVX" matches ".hvx".
bool EndsWith(const std::string& name, const char* pszSuffix)
{
    const std::size_t n = std::strlen(pszSuffix);
    // The name must be longer than the suffix: ".hvx" alone is no match. The test also keeps the
    // subtraction below from reaching before the start of the name.
    if (name.size() <= n)
        return false;
    return std::equal(name.end() - static_cast<std::ptrdiff_t>(n), name.end(), pszSuffix,
                      [](char a, char b)
                      { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::string Quoted(const std::string& text)
{
    return "'" + Printable(text) + "'";
}

std::string FolderOf(const std::string& path)
{
    // The slash is kept so that PathValue can simply append a name: "data/set.hvx" gives "data/",
    // and "set.hvx" gives "", which leaves names relative to the working directory.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Refuses a file over nMax bytes instead of cutting it short. The reason already names the path,
// with pszWhat as the kind of file in the sentence.
std::string ReadWhole(const std::string& path, std::size_t nMax, const char* pszWhat)
{
    std::string bytes;
    RegularFileError error;
    if (!ReadRegularFile(path, nMax, LongerFile::Refuse, &bytes, &error))
    {
        std::string reason = std::string("the ") + pszWhat + " " + Quoted(path) + " ";
        if (error.kind == RegularFileError::TooLarge)
            reason += "is larger than " + std::to_string(nMax) + " bytes";
        else
            reason += "cannot be read: " + Printable(error.strDetail);
        throw Refusal{reason};
    }
    return bytes;
}

// Lines of whole numbers separated by blanks, nPerLine of them a line; blank lines and lines
// starting with '#' are skipped.
std::vector<double> ReadNumberLines(const std::string& path, int nPerLine, const char* pszWhat)
{
    // The fields below are views into this string, so it has to outlive the parsing loop.
    const std::string bytes = ReadWhole(path, MAX_TEXT_POINTS_BYTES, pszWhat);
    std::vector<double> values;
    std::size_t pos = 0;
    int nLine = 0;
    while (pos < bytes.size())
    {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + pos, end - pos);
        // Steps over the newline. For a last line without one, end is the file's size and pos
        // passes it, which ends the loop.
        pos = end + 1;
        // Skipped lines are counted too, so the number in a refusal is the line's number in a text
        // editor.
        ++nLine;
        // Files with CR LF line ends would otherwise carry the CR into the last field of each
        // line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string_view> fields;
        std::size_t i = 0;
        while (i < line.size())
        {
            // Commas separate just as blanks and tabs do, and a run of separators counts as one:
            // "1,2", "1 2" and "1 , 2" each give two fields.
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == ','))
                ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',')
                ++i;
            if (i > start)
                fields.push_back(line.substr(start, i - start));
        }
        // Fields are never empty, so the first character exists. A '#' marks a comment only in the
        // first field: "1 2 # x" counts as four fields and is refused where two are needed.
        if (fields.empty() || fields[0][0] == '#')
            continue;
        const std::string where =
            std::string("the ") + pszWhat + " " + Quoted(path) + ", line " + std::to_string(nLine);
        if (static_cast<int>(fields.size()) != nPerLine)
            throw Refusal{where + ": " + std::to_string(nPerLine) + " numbers a line are needed, " +
                          "not " + std::to_string(fields.size())};
        for (std::string_view field : fields)
        {
            double value = 0.0;
            if (!ParseNumber(field, value))
                throw Refusal{where + ": " + DescribeNotANumber(field, 0.0)};
            values.push_back(value);
        }
    }
    // Empty when the file holds nothing but blank lines and comments; the callers refuse that
    // themselves. Otherwise the size is a multiple of nPerLine.
    return values;
}

// Decodes the PNG to 8-bit grey and returns x, y pairs for the bright pixels, row by row from the
// top, the same layout that ReadNumberLines gives for a points file.
std::vector<double> ReadBrightPixels(const std::string& path)
{
    const std::string bytes = ReadWhole(path, MAX_PNG_BYTES, "image");
    png_image image;
    // libpng's simplified interface needs the structure zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    const std::string what = "the image " + Quoted(path);
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw Refusal{what + " is not a PNG the PNG library reads: " + Printable(image.message)};
    // Only the header has been read by now, so an oversized picture is refused before memory for
    // its pixels is taken. Leaving here without png_image_free would leak the reader's state.
    if (image.width > MAX_PNG_SIDE || image.height > MAX_PNG_SIDE)
    {
        png_image_free(&image);
        throw Refusal{what + " is " + std::to_string(image.width) + " x " +
                      std::to_string(image.height) + " pixels, more than " +
                      std::to_string(MAX_PNG_SIDE) + " on a side"};
    }
    image.format = PNG_FORMAT_GRAY;
    // The zero fill matters: with no background colour given, libpng composes transparent pixels
    // onto what the buffer holds, so they come out black and give no points.
    std::vector<unsigned char> grey(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, which the index y * width + x below
    // relies on.
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr))
    {
        const std::string message = Printable(image.message);
        png_image_free(&image);
        throw Refusal{what + " cannot be read whole: " + message};
    }
    std::vector<double> points;
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x)
            if (grey[static_cast<std::size_t>(y) * image.width + x] >= BRIGHT_GREY)
            {
                points.push_back(x);
                points.push_back(y);
            }
    if (points.empty())
        throw Refusal{what + " has no bright pixels, so no image points"};
    return points;
}

// The mesh library reads only what it can open itself: the file is checked to be a regular one
// first, so that a pipe or a device is refused rather than waited on.
media::ImportedMesh ImportMesh(const std::string& path, media::ImportWhat what, const char* pszWhat)
{
    const std::string name = std::string("the ") + pszWhat + " " + Quoted(path);
    RegularFileError error;
    // Opened only for the check and closed again at once; the mesh library opens the file by its
    // path.
    const int fd = OpenRegularFile(path, &error);
    if (fd < 0)
        throw Refusal{name + " cannot be read: " + Printable(error.strDetail)};
    ::close(fd);
    std::string why;
    // Without the media module no mesh can be read, and the reason it gives goes into the refusal.
    const media::Module* pModule = MediaModule(&why);
    if (!pModule)
        throw Refusal{name + " cannot be read: " + Printable(why)};
    media::ImportedMesh mesh;
    switch (pModule->ImportMesh(path, what, MAX_TRIANGLES, &mesh))
    {
    case media::ImportStatus::Ok:
        return mesh;
    case media::ImportStatus::Unreadable:
        throw Refusal{name + " cannot be read: " + Printable(mesh.strError)};
    case media::ImportStatus::TooManyTriangles:
        throw Refusal{name + " has more than " + std::to_string(MAX_TRIANGLES) + " triangles"};
    case media::ImportStatus::TooDeep:
        throw Refusal{name + " nests its parts too deeply"};
    }
    // Reached only for a status that is none of the cases above.
    throw Refusal{name + " cannot be read"};
}

// Converts the imported triangles to centimetres about the centroid, gives each its own normal and
// passes them on to be laid out for flat shading. corners holds three points a triangle.
void ReadMesh(const std::string& path, double dCmPerUnit, UserExample* pExample)
{
    media::ImportedMesh imported = ImportMesh(path, media::ImportWhat::Triangles, "mesh");
    std::vector<media::MeshPoint>& corners = imported.corners;
    const std::vector<media::MeshPoint>& vertices = imported.vertices;
    if (corners.empty())
        throw Refusal{"the mesh " + Quoted(path) + " has no triangles"};

    // Turned about the centroid of its vertices, as the built-in chair is.
    double sum[3] = {0.0, 0.0, 0.0};
    // Averaging corners instead would weight a vertex by the number of triangles that use it.
    for (const media::MeshPoint& p : vertices)
    {
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    const double nVertices = static_cast<double>(vertices.size());
    // With no vertices this is 0 / 0, and one non-finite vertex spoils the sum as well; either way
    // the finite check below refuses the mesh.
    const CVector3 centroid(sum[0] / nVertices, sum[1] / nVertices, sum[2] / nVertices);

    pExample->nTriangles = corners.size() / 3;
    std::vector<float> positions(corners.size() * 3);
    std::vector<float> normals(pExample->nTriangles * 3);
    for (std::size_t t = 0; t < pExample->nTriangles; ++t)
    {
        CVector3 p[3];
        for (int k = 0; k < 3; ++k)
        {
            const media::MeshPoint& c = corners[3 * t + k];
            p[k] = (CVector3(c.x, c.y, c.z) - centroid) * dCmPerUnit;
            if (!std::isfinite(p[k].x) || !std::isfinite(p[k].y) || !std::isfinite(p[k].z))
                throw Refusal{"the mesh " + Quoted(path) + " has a vertex that is not finite"};
            // Nine floats a triangle, three a corner: for t = 2 and k = 1, corner 7 goes to
            // positions 21 to 23. Normals take three floats a triangle.
            float* q = &positions[9 * t + 3 * k];
            q[0] = static_cast<float>(p[k].x);
            q[1] = static_cast<float>(p[k].y);
            q[2] = static_cast<float>(p[k].z);
        }
        // Counter-clockwise seen from outside, as the chair's: this normal points out.
        CVector3 n = (p[1] - p[0]).Cross(p[2] - p[1]);
        // For corners (0,0,0), (1,0,0), (0,1,0) the product is (0,0,1). A triangle without area
        // has a zero product and no direction, so it gets a fixed unit normal and stays in the
        // mesh, keeping the arrays in step with nTriangles.
        n = n.Length() > 0.0 ? n.Normalized() : CVector3(0.0, 0.0, 1.0);
        float* o = &normals[3 * t];
        o[0] = static_cast<float>(n.x);
        o[1] = static_cast<float>(n.y);
        o[2] = static_cast<float>(n.z);
    }
    // Swapping with an empty vector gives the memory back before the next step builds its own
    // arrays; clear() would keep it allocated.
    std::vector<media::MeshPoint>().swap(corners);
    SetExampleMesh(pExample, BuildFlatShadedMesh(positions, normals));
}

// Takes the points from a text file or through the mesh library, depending on the extension, and
// centres them on their own centroid. The mesh is centred on its own one separately, so an offset
// between the two files is not kept.
void ReadCloud(const std::string& path, double dCmPerUnit, UserExample* pExample)
{
    std::vector<double> xyz;
    if (EndsWith(path, ".txt") || EndsWith(path, ".xyz"))
        xyz = ReadNumberLines(path, 3, "cloud");
    else
    {
        const media::ImportedMesh cloud = ImportMesh(path, media::ImportWhat::Points, "cloud");
        xyz.reserve(3 * cloud.vertices.size());
        for (const media::MeshPoint& p : cloud.vertices)
            xyz.insert(xyz.end(), {p.x, p.y, p.z});
    }
    if (xyz.empty())
        throw Refusal{"the cloud " + Quoted(path) + " holds no points"};
    if (xyz.size() / 3 > MAX_CLOUD_POINTS)
        throw Refusal{"the cloud " + Quoted(path) + " has more than " +
                      std::to_string(MAX_CLOUD_POINTS) + " points"};
    const std::size_t n = xyz.size() / 3;
    double c[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            c[k] += xyz[3 * i + k];
    for (int k = 0; k < 3; ++k)
        c[k] /= static_cast<double>(n);
    pExample->arrCloud.resize(xyz.size());
    for (std::size_t i = 0; i < xyz.size(); ++i)
    {
        // i % 3 picks the axis. In mm, x values 1 and 3 have the mean 2 and become -0.1 and 0.1
        // cm.
        const double v = (xyz[i] - c[i % 3]) * dCmPerUnit;
        if (!std::isfinite(v))
            throw Refusal{"the cloud " + Quoted(path) + " has a point that is not finite"};
        pExample->arrCloud[i] = static_cast<float>(v);
    }
}

// Returns "" only for a missing key, since an empty name is refused; ReadExample relies on this to
// tell which keys were given. A name starting with '/' is kept as it is, others are taken from the
// folder.
std::string PathValue(const toml::table& table, const char* pszKey, const std::string& folder)
{
    const toml::node* pNode = table.get(pszKey);
    if (!pNode)
        return std::string();
    const auto* pText = pNode->as_string();
    if (!pText || pText->get().empty())
        throw Refusal{std::string(pszKey) + " must be a file name in quotes"};
    const std::string& name = pText->get();
    return name[0] == '/' ? name : folder + name;
}

// A list of nCount finite numbers, each within [dMin, dMax].
void NumberList(const toml::table& table, const char* pszKey, int nCount, double dMin, double dMax,
                double* pValues)
{
    // A missing key is refused like a wrong one, so callers test for an optional key first.
    const toml::node* pNode = table.get(pszKey);
    const toml::array* pArray = pNode ? pNode->as_array() : nullptr;
    const std::string expected =
        std::string(pszKey) + " must be a list of " + std::to_string(nCount) + " numbers";
    if (!pArray || static_cast<int>(pArray->size()) != nCount)
        throw Refusal{expected};
    for (int i = 0; i < nCount; ++i)
    {
        const toml::node& item = *pArray->get(static_cast<std::size_t>(i));
        double value = 0.0;
        // TOML keeps integers and reals as different types: 30 and 30.0 are both accepted here.
        if (const auto* pInt = item.as_integer())
            value = static_cast<double>(pInt->get());
        else if (const auto* pReal = item.as_floating_point())
            value = pReal->get();
        else
            throw Refusal{expected};
        // TOML allows nan and inf. A NaN compares false with both bounds, so the range test alone
        // would let it through.
        if (!std::isfinite(value) || value < dMin || value > dMax)
            throw Refusal{std::string(pszKey) + " holds " + FormatNumber(value, 8) +
                          ", which is not from " + FormatNumber(dMin, 8) + " to " +
                          FormatNumber(dMax, 8)};
        pValues[i] = value;
    }
}

// Checks the table's keys and values before opening what it names, so a slip in the table is
// reported without first loading a large mesh.
UserExample ReadExample(const toml::table& table, const std::string& folder)
{
    // A misspelt optional key, such as "rotatoin", would otherwise be ignored without a word.
    for (const auto& entry : table)
    {
        const std::string key(entry.first.str());
        if (std::find(std::begin(KNOWN_KEYS), std::end(KNOWN_KEYS), key) == std::end(KNOWN_KEYS))
            throw Refusal{"unknown key " + Quoted(key) +
                          " (the keys are mesh, image, image_points, cloud, rotation, units, "
                          "image_offset and image_scale)"};
    }
    UserExample example;
    const toml::node* pUnits = table.get("units");
    if (!pUnits)
        throw Refusal{"units is missing (\"mm\", \"cm\" or \"m\")"};
    const auto* pUnitText = pUnits->as_string();
    // A value that is not a string becomes "" here and ends in the same refusal as an unknown
    // unit.
    const std::string units = pUnitText ? pUnitText->get() : std::string();
    if (units == "mm")
        example.dCmPerUnit = 0.1;
    else if (units == "cm")
        example.dCmPerUnit = 1.0;
    else if (units == "m")
        example.dCmPerUnit = 100.0;
    else
        throw Refusal{"units must be \"mm\", \"cm\" or \"m\""};

    // Without a rotation key the start orientation is the one for three zero angles.
    double angles[3] = {0.0, 0.0, 0.0};
    if (table.contains("rotation"))
        NumberList(table, "rotation", 3, -360.0, 360.0, angles);
    example.matStart = OrientationFromAngles(angles[0], angles[1], angles[2]);

    const bool bOffset = table.contains("image_offset");
    const bool bScale = table.contains("image_scale");
    if (bOffset != bScale)
        throw Refusal{"image_offset and image_scale go together: give both or neither"};
    if (bOffset)
    {
        NumberList(table, "image_offset", 2, -1000.0, 1000.0, example.dImageOffset);
        // The lower bound rules out zero and negative scales.
        NumberList(table, "image_scale", 2, 1e-6, 1000.0, example.dImageScale);
        example.bImagePlaced = true;
    }

    const std::string mesh = PathValue(table, "mesh", folder);
    const std::string image = PathValue(table, "image", folder);
    const std::string imagePoints = PathValue(table, "image_points", folder);
    const std::string cloud = PathValue(table, "cloud", folder);
    if (mesh.empty())
        throw Refusal{"mesh is missing"};
    if (cloud.empty())
        throw Refusal{"cloud is missing"};
    // Equal means both are missing or both are given; exactly one is wanted.
    if (image.empty() == imagePoints.empty())
        throw Refusal{"give one of image and image_points"};

    // The unit factor goes to the mesh and the cloud only; image points stay in pixels.
    ReadMesh(mesh, example.dCmPerUnit, &example);
    if (!image.empty())
        example.arrImagePoints = ReadBrightPixels(image);
    else
    {
        example.arrImagePoints = ReadNumberLines(imagePoints, 2, "image points");
        if (example.arrImagePoints.empty())
            throw Refusal{"the image points " + Quoted(imagePoints) + " hold no points"};
    }
    ReadCloud(cloud, example.dCmPerUnit, &example);
    return example;
}
} // namespace

// Empties the mesh's arrays into the example. nTriangles is not set here, so the caller has to set
// it, as ReadMesh does.
void SetExampleMesh(UserExample* pExample, FlatShadedMesh&& mesh)
{
    pExample->arrPositions = std::move(mesh.arrPositions);
    pExample->arrNormals = std::move(mesh.arrNormals);
    pExample->arrIndices = std::move(mesh.arrIndices);
    pExample->nSolid = mesh.nSolid;
    pExample->fRadius = mesh.fRadius;
}

bool IsExamplesFileName(const std::string& name)
{
    return EndsWith(name, ".hvx");
}

bool ReadExamplesFile(const std::string& path, UserExampleSet* pSet, std::string* pError)
{
    const std::string file = Printable(path) + ": ";
    std::string bytes;
    try
    {
        // This reason names the file already, so it is passed on without the prefix the later
        // messages get.
        bytes = ReadWhole(path, MAX_EXAMPLES_FILE_BYTES, "examples file");
    }
    catch (const Refusal& refusal)
    {
        *pError = refusal.strReason;
        return false;
    }

    toml::table root;
    try
    {
        root = toml::parse(bytes, path);
    }
    catch (const toml::parse_error& error)
    {
        *pError = file + "line " + std::to_string(error.source().begin.line) + ", column " +
                  std::to_string(error.source().begin.column) +
                  ": not TOML: " + Printable(error.description());
        return false;
    }

    for (const auto& entry : root)
        if (entry.first.str() != "example")
        {
            *pError = file + "unknown key " + Quoted(std::string(entry.first.str())) +
                      " (the file holds [[example]] tables only)";
            return false;
        }
    // Null when the key is missing and also for a single-bracket [example], which is a table and
    // not an array of tables.
    const toml::array* pExamples = root["example"].as_array();
    if (!pExamples || pExamples->empty())
    {
        *pError = file + "holds no [[example]] table";
        return false;
    }
    if (pExamples->size() > MAX_EXAMPLES)
    {
        *pError = file + "holds more than " + std::to_string(MAX_EXAMPLES) + " examples";
        return false;
    }

    // Filled apart from *pSet, so a refusal at a later example leaves the caller's set untouched.
    UserExampleSet set;
    const std::string folder = FolderOf(path);
    for (std::size_t i = 0; i < pExamples->size(); ++i)
    {
        // Examples are counted from 1 in messages.
        const std::string where = file + "example " + std::to_string(i + 1) + ": ";
        // An array written inline, such as example = [1], passes the checks above but holds no
        // tables.
        const toml::table* pTable = pExamples->get(i)->as_table();
        if (!pTable)
        {
            *pError = where + "is not a table; write it as [[example]]";
            return false;
        }
        try
        {
            // The size limits still allow a lot: an 8192 x 8192 image that is bright all over
            // gives 134,217,728 doubles, 1 GiB. Running out of memory therefore refuses the
            // example instead of ending the program.
            set.push_back(ReadExample(*pTable, folder));
        }
        catch (const Refusal& refusal)
        {
            *pError = where + refusal.strReason;
            return false;
        }
        catch (const std::bad_alloc&)
        {
            *pError = where + "too large to hold in memory";
            return false;
        }
    }
    *pSet = std::move(set);
    return true;
}
