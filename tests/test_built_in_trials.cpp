// Tests of the built-in trial set: the table of tags, values and angles, the three original
// objects, their mirror symmetry, and the recovered objects against the recovery rule computed
// here with the program's own vector and matrix types.
#include "geometry/matrix3.h"
#include "geometry/vector3.h"
#include "scenes/data/built_in_trials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// The tests find a record's object as r / 6, which stays within the three entries of OBJECTS only
// up to record 17. A larger count would need more objects and more rows in TABLE, where missing
// rows would silently be zero.
static_assert(BUILT_IN_TRIAL_COUNT == 18, "three objects, six orientations each");

namespace
{

// The expected scalar fields of one record; its vertices are checked separately against OBJECTS
// and the recovery rule.
struct Row
{
    int nTag;
    double dValue1, dValue2, dValue3, dRotX, dRotY, dRotZ;
};

// The row index is the record number, so the order matters. The values are compared for exact
// equality, and shortening a literal by a digit makes the test fail.
const Row TABLE[BUILT_IN_TRIAL_COUNT] = {
    {4, 9.03959405, 0.0035553213, 0.0035129395, 126.10492, 300.0, 322.54646},
    {6, 8.59911997, 0.0036130419, 0.0035130538, 255.78051, 120.0, 184.87259},
    {2, 9.13233737, 0.0035738045, 0.0035130081, 109.09757, 45.0, 153.56059},
    {3, 9.33476832, 0.0035243744, 0.003512979, 315.81164, 225.0, 295.80493},
    {2, 8.82723141, 0.0035255264, 0.0035130402, 303.49559, 210.0, 225.63311},
    {3, 8.06166622, 0.0036278782, 0.0035130247, 71.22654, 30.0, 303.17698},
    {2, 6.54176654, 0.0040628329, 0.0040608534, 190.84933, 60.0, 246.82638},
    {3, 8.70647494, 0.0040609561, 0.0040607002, 248.22169, 300.0, 262.04291},
    {2, 7.24347287, 0.0040663528, 0.0040605155, 204.91226, 45.0, 110.09735},
    {3, 9.03924931, 0.0040678612, 0.0040610586, 267.95373, 135.0, 55.75732},
    {2, 8.30243804, 0.004066573, 0.0040623518, 250.63875, 150.0, 104.52712},
    {3, 8.23862747, 0.0040691931, 0.0040659628, 68.38099, 30.0, 120.94119},
    {2, 7.35889033, 0.003575075, 0.0035396911, 60.81118, 120.0, 224.67727},
    {3, 7.47081756, 0.0036037429, 0.003539855, 114.98642, 240.0, 132.32337},
    {2, 9.15318374, 0.0036124046, 0.0035397965, 322.28278, 225.0, 284.26893},
    {3, 8.74745501, 0.0035520469, 0.0035396739, 221.48015, 315.0, 130.00519},
    {2, 9.65909532, 0.0035917333, 0.0035399963, 340.61953, 210.0, 301.38615},
    {3, 8.8585544, 0.0036095225, 0.0035398726, 303.155, 150.0, 249.67193},
};

// The original objects of records 0-5, 6-11 and 12-17.
// clang-format off
const CVector3 OBJECTS[3][TRIAL_VERTEX_COUNT] = {
    {{-0.16, 0.1733, -0.6938},   {0.16, 0.1733, -0.6938},     {0.31, -0.3867, -0.6004},
     {-0.31, -0.3867, -0.6004},  {-0.26, 0.2233, -0.1304},    {0.26, 0.2233, -0.1304},
     {0.4125, -0.3867, -0.0838}, {-0.4125, -0.3867, -0.0838}, {-0.4133, 0.49, -0.0303},
     {0.4133, 0.49, -0.0303},    {0.6133, -0.3867, 0.0262},   {-0.6133, -0.3867, 0.0262},
     {-0.5567, 0.66, 0.5496},    {0.5567, 0.66, 0.5496},      {0.902, -0.3867, 0.9629},
     {-0.902, -0.3867, 0.9629}},
    {{-0.2033, 0.2833, -0.5159}, {0.2033, 0.2833, -0.5159},   {0.05, -0.5, -0.7259},
     {-0.05, -0.5, -0.7259},     {-0.2967, 0.38, -0.1326},    {0.2967, 0.38, -0.1326},
     {0.1513, -0.5, -0.2393},    {-0.1513, -0.5, -0.2393},    {-0.6867, 0.6867, 0.1215},
     {0.6867, 0.6867, 0.1215},   {0.6833, -0.5, 0.1007},      {-0.6833, -0.5, 0.1007},
     {-0.5167, 0.65, 0.3741},    {0.5167, 0.65, 0.3741},      {0.0684, -0.5, 1.0174},
     {-0.0684, -0.5, 1.0174}},
    {{-0.2967, 0.3792, -0.6483}, {0.2967, 0.3792, -0.6483},   {0.22, -0.4708, -0.555},
     {-0.22, -0.4708, -0.555},   {-0.1867, 0.3558, -0.325},   {0.1867, 0.3558, -0.325},
     {0.1056, -0.4708, -0.215},  {-0.1056, -0.4708, -0.215},  {-0.39, 0.5758, -0.0883},
     {0.39, 0.5758, -0.0883},    {0.3767, -0.4708, 0.1817},   {-0.3767, -0.4708, 0.1817},
     {-0.5867, 0.5725, 0.7483},  {0.5867, 0.5725, 0.7483},    {0.5461, -0.4708, 0.9017},
     {-0.5461, -0.4708, 0.9017}},
};
// clang-format on

// The recovery rule: 5 * R * (v - c), c the mean of the original's vertices.
CVector3 RuleVertex(const TrialRecord& record, int i)
{
    // Nothing is assigned before the loop adds to it, so the mean relies on a default-constructed
    // vector being zero.
    CVector3 sum;
    for (const CVector3& v : record.vOriginal)
        sum = sum + v;
    // The divisor is the number of vertices, four layers of four, and has to change with
    // TRIAL_VERTEX_COUNT. The objects are already almost centred: the first one's mean y is about
    // -0.000025, so the subtraction hardly moves a vertex.
    const CVector3 centre = sum / 16.0;
    const CMatrix3 turn = OrientationFromAngles(record.dRotX, record.dRotY, record.dRotZ);
    // Centring comes first so that the turn is about the object's own middle. The factor 5 also
    // enlarges differences: 0.001 in the original becomes 0.005 here.
    return (turn * (record.vOriginal[i] - centre)) * 5.0;
}

} // namespace

TEST(BuiltInTrials, HoldTheTableValues)
{
    for (int r = 0; r < BUILT_IN_TRIAL_COUNT; ++r)
    {
        // Names the record in the message of each failed expectation below, none of which mentions
        // it itself.
        SCOPED_TRACE("record " + std::to_string(r));
        const TrialRecord& record = BUILT_IN_TRIALS[r];
        const Row& row = TABLE[r];
        EXPECT_EQ(record.nTag, row.nTag);
        EXPECT_EQ(record.dValue1, row.dValue1);
        EXPECT_EQ(record.dValue2, row.dValue2);
        EXPECT_EQ(record.dValue3, row.dValue3);
        EXPECT_EQ(record.dRotX, row.dRotX);
        EXPECT_EQ(record.dRotY, row.dRotY);
        EXPECT_EQ(record.dRotZ, row.dRotZ);
    }
}

TEST(BuiltInTrials, SixRecordsShareEachOriginalObject)
{
    for (int r = 0; r < BUILT_IN_TRIAL_COUNT; ++r)
    {
        // Integer division maps records 0-5 to object 0, 6-11 to object 1 and 12-17 to object 2;
        // record 11 gives 1.
        const CVector3* object = OBJECTS[r / 6];
        for (int i = 0; i < TRIAL_VERTEX_COUNT; ++i)
        {
            const CVector3& v = BUILT_IN_TRIALS[r].vOriginal[i];
            // Each record holds its own copy of the vertices, so all are compared, exactly and in
            // order. One expectation per vertex lets the message show the whole point that
            // differs.
            EXPECT_TRUE(v.x == object[i].x && v.y == object[i].y && v.z == object[i].z)
                << "record " << r << ", vertex " << i << ": (" << v.x << ", " << v.y << ", " << v.z
                << ")";
        }
    }
}

TEST(BuiltInTrials, OriginalObjectsAreMirrorSymmetricInX)
{
    for (int r = 0; r < BUILT_IN_TRIAL_COUNT; ++r)
    {
        // Mirror partners sit next to each other, at an even index and the one after it. Which
        // side comes first varies: in the first object vertex 0 is at x = -0.16, but vertex 2 is
        // at x = 0.31.
        for (int i = 0; i < TRIAL_VERTEX_COUNT; i += 2)
        {
            const CVector3& a = BUILT_IN_TRIALS[r].vOriginal[i];
            const CVector3& b = BUILT_IN_TRIALS[r].vOriginal[i + 1];
            // The test for a nonzero x is needed because 0 equals -0: a pair collapsed onto the
            // mirror plane would otherwise pass as symmetric.
            EXPECT_TRUE(a.x == -b.x && a.x != 0.0 && a.y == b.y && a.z == b.z)
                << "record " << r << ", vertices " << i << " and " << i + 1;
        }
    }
}

TEST(BuiltInTrials, RecoveredObjectsFollowTheRecoveryRuleWithSmallErrors)
{
    for (int r = 0; r < BUILT_IN_TRIAL_COUNT; ++r)
    {
        SCOPED_TRACE("record " + std::to_string(r));
        const TrialRecord& record = BUILT_IN_TRIALS[r];
        // Starts afresh for each record, so every record has to show a deviation of its own; one
        // inexact record can't cover for the others.
        double worst = 0.0;
        for (int i = 0; i < TRIAL_VERTEX_COUNT; ++i)
        {
            // Vertices are matched by index, so a recovered object with the right shape but its
            // vertices in another order fails.
            const CVector3 rule = RuleVertex(record, i);
            const CVector3& v = record.vRecovered[i];
            // The tolerance applies at the recovered size, five times the original, so 0.015 here
            // corresponds to 0.003 in the original's units.
            EXPECT_NEAR(v.x, rule.x, 0.015) << "vertex " << i;
            EXPECT_NEAR(v.y, rule.y, 0.015) << "vertex " << i;
            EXPECT_NEAR(v.z, rule.z, 0.015) << "vertex " << i;
            worst = std::max(
                {worst, std::fabs(v.x - rule.x), std::fabs(v.y - rule.y), std::fabs(v.z - rule.z)});
        }
        // This is the lower bound to the tolerance above. Vertices computed from the rule in
        // double precision would differ by rounding alone, far below 1e-6, so at least one of the
        // record's 48 coordinates must be off by more than that.
        EXPECT_GT(worst, 1e-6) << "the recovered object is an exact copy of the rule";
    }
}
