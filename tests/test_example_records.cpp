// The trial records that the README and the desktop tests hand to users as examples must be what
// they say: a recovered object in the camera's frame, that is the original centred on its mean,
// turned by the record's start rotation and scaled by five, so that the "Recovered Object" pane
// shows what the "2D Image" pane shows.
#include "geometry/matrix3.h"
#include "presentation/trial_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The README's example: the indented lines that follow its "7 1.0 0.0 0.0 30 45 0" line.
std::string ReadmeRecord()
{
    const std::string readme = ReadText(std::string(HALVREN_SOURCE_DIR) + "/README.md");
    const std::size_t start = readme.find("\n    7 1.0 0.0 0.0 30 45 0\n");
    if (start == std::string::npos)
        return std::string();
    std::string record;
    std::istringstream lines(readme.substr(start + 1));
    std::string line;
    while (std::getline(lines, line) && line.rfind("    ", 0) == 0)
        record += line + "\n";
    return record;
}

TEST(ExampleRecords, RecoveredObjectsAreTheOriginalsSeenFromTheCamera)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t nRecords;
    };
    const Case cases[] = {
        {"README.md", ReadmeRecord(), 1},
        {"tests/desktop/two_trials.tvl",
         ReadText(std::string(HALVREN_SOURCE_DIR) + "/tests/desktop/two_trials.tvl"), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<TrialRecord> records;
        TrialFileError error;
        ASSERT_TRUE(ParseTrialFile(c.text, &records, &error)) << DescribeTrialFileError(error);
        ASSERT_EQ(records.size(), c.nRecords);
        for (const TrialRecord& r : records)
        {
            SCOPED_TRACE(testing::Message() << "tag " << r.nTag);
            CVector3 mean;
            for (const CVector3& v : r.vOriginal)
                mean = mean + v;
            mean = mean * (1.0 / 16);
            const CMatrix3 turn = OrientationFromAngles(r.dRotX, r.dRotY, r.dRotZ);
            for (int i = 0; i < 16; ++i)
            {
                const CVector3 want = (turn * (r.vOriginal[i] - mean)) * 5.0;
                // Written with four decimals.
                EXPECT_NEAR(r.vRecovered[i].x, want.x, 1e-4) << "vertex " << i;
                EXPECT_NEAR(r.vRecovered[i].y, want.y, 1e-4) << "vertex " << i;
                EXPECT_NEAR(r.vRecovered[i].z, want.z, 1e-4) << "vertex " << i;
            }
        }
    }
}
} // namespace
