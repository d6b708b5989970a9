// Fitting a recovery example's objects to the physical screen. The maths as plain functions: the
// scales, the extents in the start orientation, the inset and the box centroids, with the
// properties they keep. Then the view's FitExampleObjects, which hands them its members and
// rebuilds both display objects: what the meshes hold, and objects without an image extent or
// that the screen cannot scale.
#include "geometry/display_object.h"
#include "geometry/image_fit.h"
#include "geometry/mesh_builder.h"
#include "geometry/object_fitting.h"
#include "geometry_support.h"
#include "headless_session.h"
#include "presentation/trial_record.h"
#include "scenes/data/built_in_trials.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
struct ScaleCase
{
    const char* name;
    double w, h, rz, screenW, screenH, scale, recoveredScale;
};
// The recovered cuboid is five times the original and stored unturned: its image is 5w x 5h.
const ScaleCase SCALE_CASES[] = {
    {"2 x 1 on the default screen", 2, 1, 0, 28.7, 21.6, 1.79375, 0.35875}, // 28.7/16 < 21.6/8
    {"1 x 2: the height decides", 1, 2, 0, 28.7, 21.6, 1.35, 0.27},         // 21.6/16 < 28.7/8
    {"2 x 1 a quarter turned", 2, 1, 90, 28.7, 21.6, 1.35, 0.35875},
    {"both quotients equal", 2, 1, 0, 40, 20, 2.5, 0.5},
    {"a wide screen", 2, 1, 0, 60, 20, 2.5, 0.5},
};

TEST(FitScales, ScaleIsTheTighterOfWidthAndHeight)
{
    ForEachRow(SCALE_CASES,
               [](const ScaleCase& c)
               {
                   const ExampleScales s =
                       FitExampleScales(CuboidRecord(c.w, c.h, 0, 0, c.rz), c.screenW, c.screenH);
                   EXPECT_NEAR(s.dOriginal, c.scale, 1e-9);
                   EXPECT_NEAR(s.dRecovered, c.recoveredScale, 1e-9);
               });
}

// The scale that fits a record on a screen, and how it must answer when the record or the screen
// changes.
struct ScaleProperty
{
    const char* name;
    void (*change)(TrialRecord& r, double& screenW, double& screenH);
    double factor; // the scales change by this factor
};

const ScaleProperty SCALE_PROPERTIES[] = {
    {"a screen twice as large fits twice as large",
     [](TrialRecord&, double& w, double& h)
     {
         w *= 2;
         h *= 2;
     },
     2.0},
    {"an object ten times as large is scaled by a tenth",
     [](TrialRecord& r, double&, double&)
     {
         for (CVector3& p : r.vOriginal)
             p = p * 10.0;
         for (CVector3& p : r.vRecovered)
             p = p * 10.0;
     },
     0.1},
    {"a moved object keeps its scale",
     [](TrialRecord& r, double&, double&)
     {
         for (CVector3& p : r.vOriginal)
             p = p + CVector3(3, -2, 5);
         for (CVector3& p : r.vRecovered)
             p = p + CVector3(-4, 1, 20);
     },
     1.0},
    {"a quarter more turn about z on a screen turned on its side keeps the scale",
     [](TrialRecord& r, double& w, double& h)
     {
         r.dRotZ += 90;
         std::swap(w, h);
         for (CVector3& p : r.vRecovered) // the recovered image turned the same way
             p.Set(-p.y, p.x, p.z);
     },
     1.0},
    {"the recovered object's depth never enters",
     [](TrialRecord& r, double&, double&)
     {
         for (CVector3& p : r.vRecovered)
             p.z = 3 * p.z - 7;
     },
     1.0},
};

TEST(FitScales, ScalesFollowTheScreenAndTheObject)
{
    ForEachRow(
        SCALE_PROPERTIES,
        [](const ScaleProperty& prop)
        {
            for (int k = 0; k < BUILT_IN_TRIAL_COUNT; ++k)
            {
                SCOPED_TRACE(testing::Message() << "trial " << k);
                TrialRecord r = BUILT_IN_TRIALS[k];
                double w = 28.7, h = 21.6;
                const ExampleScales before = FitExampleScales(r, w, h);
                prop.change(r, w, h);
                const ExampleScales after = FitExampleScales(r, w, h);
                EXPECT_NEAR(after.dOriginal / before.dOriginal, prop.factor, 1e-12 * prop.factor);
                EXPECT_NEAR(after.dRecovered / before.dRecovered, prop.factor, 1e-12 * prop.factor);
            }
        });
}

TEST(FitScales, BuiltInRecoveredObjectsGetAFifthOfTheOriginalsScale)
{
    const double quarter[2] = {28.7 / 8, 21.6 / 8}; // the image size each fit aims at, in cm
    for (int k = 0; k < BUILT_IN_TRIAL_COUNT; ++k)
    {
        SCOPED_TRACE(testing::Message() << "trial " << k);
        const TrialRecord& r = BUILT_IN_TRIALS[k];
        const ExampleScales s = FitExampleScales(r, 28.7, 21.6);
        EXPECT_NEAR(s.dRecovered / s.dOriginal, 0.2, 0.2 * 0.03);
        // Both fitted images reach the screen's share in one axis and stay inside it in the other.
        double e1[4], e2[4];
        MeasureImageExtents(r, e1, e2);
        for (const auto& [e, scale] : {std::pair{e1, s.dOriginal}, std::pair{e2, s.dRecovered}})
        {
            const double w = (e[1] - e[0]) * scale;
            const double h = (e[3] - e[2]) * scale;
            EXPECT_LE(w, quarter[0] + 1e-9);
            EXPECT_LE(h, quarter[1] + 1e-9);
            EXPECT_TRUE(std::fabs(w - quarter[0]) < 1e-9 || std::fabs(h - quarter[1]) < 1e-9);
        }
    }
}

TEST(FitScales, ExtentsAreTakenInTheStartOrientationAboutTheMean)
{
    TrialRecord r = CuboidRecord(2, 1);
    const CVector3 offset(3, -2, 5);
    for (CVector3& p : r.vOriginal)
        p = p + offset;
    for (CVector3& p : r.vRecovered)
        p = p + offset;

    double e1[4], e2[4];
    MeasureImageExtents(r, e1, e2);
    // Unturned: the original's own extents about its mean; the recovered one's as stored.
    const double unturned[4] = {-1, 1, -0.5, 0.5};
    const double stored[4] = {3 - 5, 3 + 5, -2 - 2.5, -2 + 2.5};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(e1[i], unturned[i], 1e-12) << i;
        EXPECT_NEAR(e2[i], stored[i], 1e-12) << i;
    }

    // A quarter turn about z exchanges the x and y extents (within the turn's rounding).
    r.dRotZ = 90;
    MeasureImageExtents(r, e1, e2);
    const double turned[4] = {-0.5, 0.5, -1, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(e1[i], turned[i], 1e-12) << i;
        EXPECT_NEAR(e2[i], stored[i], 1e-12) << i; // the recovered object is never turned
    }

    // A quarter turn about x shows the depth (1.5) as the height; x turns first, then z.
    r.dRotZ = 0;
    r.dRotX = 90;
    MeasureImageExtents(r, e1, e2);
    EXPECT_NEAR(e1[1] - e1[0], 2.0, 1e-12);
    EXPECT_NEAR(e1[3] - e1[2], 1.5, 1e-12);
    r.dRotZ = 90;
    MeasureImageExtents(r, e1, e2);
    EXPECT_NEAR(e1[1] - e1[0], 1.5, 1e-12);
    EXPECT_NEAR(e1[3] - e1[2], 2.0, 1e-12);
}

struct InsetCase
{
    const char* name;
    double cmPerPixel, objectCm;
    float viewCm;
    double inset;
};
const InsetCase INSET_CASES[] = {
    {"the defaults: half of a 28.7 cm / 1024 pixel", 28.7 / 1024, 50, 100, 0.0140137},
    {"pixels half as wide", 28.7 / 2048, 50, 100, 0.00700684},
    {"the objects nearer the eye", 28.7 / 1024, 25, 100, 0.00700684},
    {"the screen nearer the eye", 28.7 / 1024, 50, 50, 0.0280273},
};

TEST(FitInset, IsOnePixelAtTheObjectsDistance)
{
    ForEachRow(INSET_CASES,
               [](const InsetCase& c)
               {
                   const double inset = EdgeInsetCm(c.cmPerPixel, c.objectCm, c.viewCm);
                   EXPECT_NEAR(inset, c.inset, 5e-7);
                   // Seen from the eye, the inset at the objects' distance covers exactly one pixel
                   // of the screen: similar triangles.
                   EXPECT_NEAR(inset * c.viewCm / c.objectCm, c.cmPerPixel, 1e-15);
               });
}

TEST(FitCentroids, BoxCentroidsAreTheMeansOfTheirEightVertices)
{
    CVector3 v[OBJECT_VERTEX_COUNT];
    for (int i = 0; i < OBJECT_VERTEX_COUNT; ++i)
        v[i].Set(i, i * i, -2.0 * i);
    CVector3 c[BOX_COUNT];
    ComputeBoxCentroids(v, c);
    // Box k: vertices 4k..4k+7; box 1 shares its layers with both neighbours.
    const CVector3 want[3] = {{3.5, 17.5, -7}, {7.5, 61.5, -15}, {11.5, 137.5, -23}};
    for (int k = 0; k < 3; ++k)
        ExpectSame(c[k], want[k], 1e-12);

    // Moving or scaling the object moves or scales its centroids alike.
    CVector3 moved[OBJECT_VERTEX_COUNT];
    CVector3 scaled[OBJECT_VERTEX_COUNT];
    ScaleVertices(v, 3.0, scaled);
    for (int i = 0; i < OBJECT_VERTEX_COUNT; ++i)
        moved[i] = v[i] + CVector3(1, -2, 3);
    CVector3 cm[BOX_COUNT], cs[BOX_COUNT];
    ComputeBoxCentroids(moved, cm);
    ComputeBoxCentroids(scaled, cs);
    for (int k = 0; k < 3; ++k)
    {
        ExpectSame(cm[k], want[k] + CVector3(1, -2, 3), 1e-12);
        ExpectSame(cs[k], want[k] * 3.0, 1e-12);
    }
}

// ---------------------------------------------------------------------------------------------
// The view's fitting

// The scale that took vertex i of 'source' to 'scaled' (by the largest component).
double ScaleOf(const CVector3& scaled, const CVector3& source)
{
    if (std::fabs(source.x) >= std::fabs(source.y) && std::fabs(source.x) >= std::fabs(source.z))
        return scaled.x / source.x;
    if (std::fabs(source.y) >= std::fabs(source.z))
        return scaled.y / source.y;
    return scaled.z / source.z;
}

// The original's scale, read from the first edge strip of its display object (vertex 0 first).
double OriginalScale(const CHalvrenView* v, const TrialRecord& r)
{
    const CVector3 first = v->m_pOriginalMesh->m_pNext->m_pPrimitive->m_pVertexHead->m_pNext->m_v;
    return ScaleOf(first, r.vOriginal[0]);
}

double RecoveredScale(const CHalvrenView* v, const TrialRecord& r)
{
    const CVector3 first = v->m_pRecoveredMesh->m_pNext->m_pPrimitive->m_pVertexHead->m_pNext->m_v;
    return ScaleOf(first, r.vRecovered[0]);
}

class ObjectFitting : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_pView, nullptr);
        m_pView->m_dScreenWidthCm = 28.7;
        m_pView->m_dScreenHeightCm = 21.6;
    }
    HeadlessSession m_session;
    CHalvrenView* m_pView = m_session.View();
};

TEST_F(ObjectFitting, MeshesHoldTheScaledVerticesForTheViewsScreen)
{
    ForEachRow(SCALE_CASES,
               [&](const ScaleCase& c)
               {
                   m_pView->m_dScreenWidthCm = c.screenW;
                   m_pView->m_dScreenHeightCm = c.screenH;
                   const TrialRecord r = CuboidRecord(c.w, c.h, 0, 0, c.rz);
                   m_pView->FitExampleObjects(r);
                   EXPECT_NEAR(OriginalScale(m_pView, r), c.scale, 1e-9);
                   EXPECT_NEAR(RecoveredScale(m_pView, r), c.recoveredScale, 1e-9);
                   // Every vertex of the original is the same plain scaling of the record's vertex.
                   const std::vector<CVector3> mesh = MeshVertices(*m_pView->m_pOriginalMesh);
                   ASSERT_EQ(mesh.size(), 300u);
                   for (int i = 0; i < 16; ++i)
                   {
                       const CVector3 want = r.vOriginal[i] * c.scale;
                       bool found = false;
                       for (const CVector3& p : mesh)
                           found |= (p - want).Length() < 1e-9;
                       EXPECT_TRUE(found) << "vertex " << i;
                   }
               });
}

TEST_F(ObjectFitting, TranslatedObjectKeepsItsScaleAndMovesByTheScaledOffset)
{
    const TrialRecord plain = CuboidRecord(2, 1, 20, 30, 40);
    m_pView->FitExampleObjects(plain);
    const double s1 = OriginalScale(m_pView, plain);
    const std::vector<CVector3> before = MeshVertices(*m_pView->m_pOriginalMesh);

    TrialRecord moved = plain;
    const CVector3 t(3, -2, 5);
    for (CVector3& p : moved.vOriginal)
        p = p + t;
    m_pView->FitExampleObjects(moved);
    EXPECT_NEAR(OriginalScale(m_pView, moved), s1, 1e-12);
    const std::vector<CVector3> after = MeshVertices(*m_pView->m_pOriginalMesh);
    ASSERT_EQ(after.size(), before.size());
    // Edges, occluder corners and box centres all move by s1 * t: scaling is about the origin.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR((after[i] - (before[i] + t * s1)).Length(), 0.0, 1e-9) << i;
}

TEST_F(ObjectFitting, WorkMembersHoldTheRecoveredObjectAfterTheFit)
{
    for (int k = 0; k < BUILT_IN_TRIAL_COUNT; ++k)
    {
        SCOPED_TRACE(testing::Message() << "trial " << k);
        const TrialRecord& r = BUILT_IN_TRIALS[k];
        m_pView->FitExampleObjects(r);
        const double s2 = FitExampleScales(r, 28.7, 21.6).dRecovered;
        EXPECT_NEAR(RecoveredScale(m_pView, r), s2, 1e-12);
        EXPECT_NEAR(OriginalScale(m_pView, r), FitExampleScales(r, 28.7, 21.6).dOriginal, 1e-12);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR((m_pView->m_vWork[i] - r.vRecovered[i] * s2).Length(), 0.0, 1e-12);
        // ... and their centroids, which the view's ComputeBoxCentroids takes from m_vWork.
        CVector3 want[BOX_COUNT];
        ComputeBoxCentroids(m_pView->m_vWork, want);
        for (int b = 0; b < BOX_COUNT; ++b)
            ExpectSame(m_pView->m_vWorkCentroid[b], want[b]);
    }
    // The view's ComputeBoxCentroids and MeasureImageExtents are the functions on its members.
    for (int i = 0; i < 16; ++i)
        m_pView->m_vWork[i].Set(i, i * i, -2.0 * i);
    m_pView->ComputeBoxCentroids();
    ExpectSame(m_pView->m_vWorkCentroid[1], CVector3(7.5, 61.5, -15), 1e-12);
    const TrialRecord turned = CuboidRecord(2, 1, 10, 20, 30);
    double byView[2][4], byFunction[2][4];
    m_pView->MeasureImageExtents(turned, byView[0], byView[1]);
    MeasureImageExtents(turned, byFunction[0], byFunction[1]);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(byView[0][i], byFunction[0][i]);
        EXPECT_EQ(byView[1][i], byFunction[1][i]);
    }
}

TEST_F(ObjectFitting, InsetIsOnePixelAtTheObjectsDistance)
{
    ForEachRow(
        INSET_CASES,
        [&](const InsetCase& c)
        {
            m_pView->m_dCmPerPixelX = c.cmPerPixel;
            m_pView->m_dObjectDistanceCm = c.objectCm;
            m_pView->m_fViewDistanceCm = c.viewCm;
            m_pView->FitExampleObjects(BUILT_IN_TRIALS[0]);
            EXPECT_NEAR(m_pView->m_dEdgeInsetCm, c.inset, 5e-7);
            // The occluders of both rebuilt objects are inset by it: the first one of each list is
            // that of the edge from vertex 0 to vertex 1.
            for (const CDisplayObject* mesh : {m_pView->m_pOriginalMesh, m_pView->m_pRecoveredMesh})
            {
                const CPrimitiveNode* n = mesh->m_pNext;
                const CVector3 p = n->m_pPrimitive->m_pVertexHead->m_pNext->m_v;
                const CVector3 q = n->m_pPrimitive->m_pVertexHead->m_pNext->m_pNext->m_v;
                const CPrimitive* occluder = n->m_pNext->m_pNext->m_pPrimitive;
                ASSERT_EQ(occluder->m_nMode, GL_TRIANGLES);
                const CVector3 o1 = occluder->m_pVertexHead->m_pNext->m_v;
                EXPECT_NEAR(DistanceToLine(o1, p, q), m_pView->m_dEdgeInsetCm, 1e-12);
            }
        });
}

TEST_F(ObjectFitting, ObjectsWithoutAnImageExtentStayFinite)
{
    struct Case
    {
        const char* name;
        CVector3 scaleAxes; // the original's vertices: cuboid coordinates times these
        double expected;    // its scale
    };
    const Case cases[] = {
        {"no width: the height decides", {0, 1, 1}, 21.6 / 8},  // a 0 x 1 image
        {"no height: the width decides", {1, 0, 1}, 28.7 / 16}, // a 2 x 0 image
        {"a single spot seen end on", {0, 0, 1}, 1.0},          // unscaled
        {"a single point", {0, 0, 0}, 1.0},
    };
    ForEachRow(
        cases,
        [&](const Case& c)
        {
            TrialRecord r = CuboidRecord(2, 1);
            for (int i = 0; i < 16; ++i)
            {
                const CVector3& p = r.vOriginal[i];
                r.vOriginal[i].Set(p.x * c.scaleAxes.x + 0.25, p.y * c.scaleAxes.y - 0.5,
                                   p.z * c.scaleAxes.z + 1.0);
                // The recovered object degenerates the same way.
                const CVector3& q = r.vRecovered[i];
                r.vRecovered[i].Set(q.x * c.scaleAxes.x + 2, q.y * c.scaleAxes.y,
                                    q.z * c.scaleAxes.z);
            }
            EXPECT_NEAR(FitExampleScales(r, 28.7, 21.6).dOriginal, c.expected, 1e-9);
            m_pView->FitExampleObjects(r);
            EXPECT_NEAR(OriginalScale(m_pView, r), c.expected, 1e-9);
            for (const CDisplayObject* mesh : {m_pView->m_pOriginalMesh, m_pView->m_pRecoveredMesh})
            {
                EXPECT_EQ(mesh->PrimitiveCount(), 100);
                for (const CVector3& p : MeshVertices(*mesh))
                    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            }
        });
}

// Whether a vector reaches OpenGL (which keeps floats) as a finite one.
bool FiniteAsFloats(const CVector3& v)
{
    return std::isfinite(static_cast<float>(v.x)) && std::isfinite(static_cast<float>(v.y)) &&
           std::isfinite(static_cast<float>(v.z));
}

TEST_F(ObjectFitting, ObjectsTheScreenCannotScaleKeepDrawableVertices)
{
    // The trial reader refuses such records; a fit handed one all the same, or a set-up far
    // beyond any real screen, still makes no vertex that is not finite.
    struct Case
    {
        const char* name;
        double w, h;                     // the original cuboid's image (its depth is 1.5)
        CVector3 offset;                 // added to the original's vertices
        double screenCm;                 // the screen's width and height
        double expected;                 // the original's scale
        double cmPerPixel = 28.7 / 1024; // sets the occluders' inset, half of it
    };
    const Case cases[] = {
        {"1e-309 across: its scale would be infinite, it keeps its size",
         2e-309,
         1e-309,
         {},
         28.7,
         1.0},
        {"3e307 across: its scale would be 0, it shrinks into the drawable range",
         3e307,
         1.5e307,
         {},
         28.7,
         FITTED_COORDINATE_LIMIT / 1.5e307},
        {"far out along z: as large as can be drawn",
         2,
         1,
         {0, 0, 1e30},
         28.7,
         FITTED_COORDINATE_LIMIT / 1e30},
        {"a screen 1e70 cm across: as large as can be drawn",
         2,
         1,
         {},
         1e70,
         FITTED_COORDINATE_LIMIT / 1.0},
        {"an inset of 1e40 cm: the occluders stay where they are", 2, 1, {}, 28.7, 1.79375, 2e40},
    };
    ForEachRow(
        cases,
        [&](const Case& c)
        {
            m_pView->m_dScreenWidthCm = m_pView->m_dScreenHeightCm = c.screenCm;
            m_pView->m_dCmPerPixelX = c.cmPerPixel;
            TrialRecord r = CuboidRecord(c.w, c.h);
            for (CVector3& p : r.vOriginal)
                p = p + c.offset;
            m_pView->FitExampleObjects(r);
            EXPECT_NEAR(OriginalScale(m_pView, r) / c.expected, 1.0, 1e-12);
            for (const CDisplayObject* mesh : {m_pView->m_pOriginalMesh, m_pView->m_pRecoveredMesh})
            {
                ASSERT_EQ(mesh->PrimitiveCount(), 100);
                for (const CVector3& p : MeshVertices(*mesh))
                    ASSERT_TRUE(FiniteAsFloats(p)) << p.x << " " << p.y << " " << p.z;
                for (const CPrimitiveNode* n = mesh->m_pNext; n; n = n->m_pNext)
                    ASSERT_TRUE(FiniteAsFloats(n->m_pPrimitive->m_vNormal));
            }
        });
}

TEST_F(ObjectFitting, MissingDisplayObjectsAreSkipped)
{
    CDisplayObject* pOriginal = m_pView->m_pOriginalMesh;
    m_pView->m_pOriginalMesh = nullptr;
    const TrialRecord r = CuboidRecord(2, 1);
    m_pView->FitExampleObjects(r);
    EXPECT_EQ(m_pView->m_pRecoveredMesh->PrimitiveCount(), 100);
    EXPECT_NEAR(RecoveredScale(m_pView, r), 1.79375 / 5, 1e-9);
    m_pView->m_pOriginalMesh = pOriginal;
}
} // namespace
