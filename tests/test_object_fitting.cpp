// Fitting a recovery example's objects to the physical screen: the scales, the extents in the
// start orientation, the box centroids, the inset, and objects without an image extent.
#include "geometry/display_object.h"
#include "geometry/image_fit.h"
#include "geometry/mesh_builder.h"
#include "headless_session.h"
#include "presentation/trial_record.h"
#include "scenes/data/built_in_trials.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A cuboid of the given width (x), height (y) and depth (z), centred on the origin, cut into three
// stacked boxes along z.
void Cuboid(CVector3 (&v)[16], double w, double h, double depth)
{
    for (int layer = 0; layer < 4; ++layer)
    {
        const double z = depth * (layer / 3.0 - 0.5);
        v[4 * layer + 0].Set(-w / 2, h / 2, z);
        v[4 * layer + 1].Set(w / 2, h / 2, z);
        v[4 * layer + 2].Set(w / 2, -h / 2, z);
        v[4 * layer + 3].Set(-w / 2, -h / 2, z);
    }
}

TrialRecord CuboidRecord(double w, double h, double rx = 0, double ry = 0, double rz = 0)
{
    TrialRecord r{};
    r.dRotX = rx;
    r.dRotY = ry;
    r.dRotZ = rz;
    Cuboid(r.vOriginal, w, h, 1.5);
    Cuboid(r.vRecovered, 5 * w, 5 * h, 7.5);
    return r;
}

// The display object's vertices in list order: what the fit put into it.
std::vector<CVector3> MeshVertices(const CDisplayObject* pObject)
{
    std::vector<CVector3> v;
    for (const CPrimitiveNode* n = pObject->m_pNext; n; n = n->m_pNext)
        for (const CVertexNode* p = n->m_pPrimitive->m_pVertexHead->m_pNext; p; p = p->m_pNext)
            v.push_back(p->m_v);
    return v;
}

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

TEST_F(ObjectFitting, ScaleIsTheTighterOfWidthAndHeight)
{
    struct Case
    {
        const char* name;
        double w, h, rz, screenW, screenH, scale, recoveredScale;
    };
    // The recovered cuboid is five times the original and stored unturned: its image is 5w x 5h.
    const Case cases[] = {
        {"2 x 1 on the default screen", 2, 1, 0, 28.7, 21.6, 1.79375, 0.35875}, // 28.7/16 < 21.6/8
        {"1 x 2: the height decides", 1, 2, 0, 28.7, 21.6, 1.35, 0.27},         // 21.6/16 < 28.7/8
        {"2 x 1 a quarter turned", 2, 1, 90, 28.7, 21.6, 1.35, 0.35875},
        {"both quotients equal", 2, 1, 0, 40, 20, 2.5, 0.5},
        {"a wide screen", 2, 1, 0, 60, 20, 2.5, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pView->m_dScreenWidthCm = c.screenW;
        m_pView->m_dScreenHeightCm = c.screenH;
        const TrialRecord r = CuboidRecord(c.w, c.h, 0, 0, c.rz);
        m_pView->FitExampleObjects(r);
        EXPECT_NEAR(OriginalScale(m_pView, r), c.scale, 1e-9);
        EXPECT_NEAR(RecoveredScale(m_pView, r), c.recoveredScale, 1e-9);
        // Every vertex of the original is the same plain scaling of the record's vertex.
        const std::vector<CVector3> mesh = MeshVertices(m_pView->m_pOriginalMesh);
        ASSERT_EQ(mesh.size(), 300u);
        for (int i = 0; i < 16; ++i)
        {
            const CVector3 want = r.vOriginal[i] * c.scale;
            bool found = false;
            for (const CVector3& p : mesh)
                found |= (p - want).Length() < 1e-9;
            EXPECT_TRUE(found) << "vertex " << i;
        }
    }
}

TEST_F(ObjectFitting, ExtentsAreTakenInTheStartOrientationAboutTheMean)
{
    TrialRecord r = CuboidRecord(2, 1);
    const CVector3 offset(3, -2, 5);
    for (CVector3& p : r.vOriginal)
        p = p + offset;
    for (CVector3& p : r.vRecovered)
        p = p + offset;

    double e1[4], e2[4];
    m_pView->MeasureImageExtents(r, e1, e2);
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
    m_pView->MeasureImageExtents(r, e1, e2);
    const double turned[4] = {-0.5, 0.5, -1, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(e1[i], turned[i], 1e-12) << i;
        EXPECT_NEAR(e2[i], stored[i], 1e-12) << i; // the recovered object is never turned
    }

    // A quarter turn about x shows the depth (1.5) as the height; x turns first, then z.
    r.dRotZ = 0;
    r.dRotX = 90;
    m_pView->MeasureImageExtents(r, e1, e2);
    EXPECT_NEAR(e1[1] - e1[0], 2.0, 1e-12);
    EXPECT_NEAR(e1[3] - e1[2], 1.5, 1e-12);
    r.dRotZ = 90;
    m_pView->MeasureImageExtents(r, e1, e2);
    EXPECT_NEAR(e1[1] - e1[0], 1.5, 1e-12);
    EXPECT_NEAR(e1[3] - e1[2], 2.0, 1e-12);
}

TEST_F(ObjectFitting, TranslatedObjectKeepsItsScaleAndMovesByTheScaledOffset)
{
    const TrialRecord plain = CuboidRecord(2, 1, 20, 30, 40);
    m_pView->FitExampleObjects(plain);
    const double s1 = OriginalScale(m_pView, plain);
    const std::vector<CVector3> before = MeshVertices(m_pView->m_pOriginalMesh);

    TrialRecord moved = plain;
    const CVector3 t(3, -2, 5);
    for (CVector3& p : moved.vOriginal)
        p = p + t;
    m_pView->FitExampleObjects(moved);
    EXPECT_NEAR(OriginalScale(m_pView, moved), s1, 1e-12);
    const std::vector<CVector3> after = MeshVertices(m_pView->m_pOriginalMesh);
    ASSERT_EQ(after.size(), before.size());
    // Edges, occluder corners and box centres all move by s1 * t: scaling is about the origin.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR((after[i] - (before[i] + t * s1)).Length(), 0.0, 1e-9) << i;
}

TEST_F(ObjectFitting, BuiltInRecoveredObjectsGetAFifthOfTheOriginalsScale)
{
    const double quarter[2] = {28.7 / 8, 21.6 / 8}; // the image size each fit aims at, in cm
    for (int k = 0; k < BUILT_IN_TRIAL_COUNT; ++k)
    {
        SCOPED_TRACE(testing::Message() << "trial " << k);
        const TrialRecord& r = BUILT_IN_TRIALS[k];
        m_pView->FitExampleObjects(r);
        const double s1 = OriginalScale(m_pView, r);
        const double s2 = RecoveredScale(m_pView, r);
        EXPECT_NEAR(s2 / s1, 0.2, 0.2 * 0.03);
        // Both fitted images reach the screen's share in one axis and stay inside it in the other.
        double e1[4], e2[4];
        m_pView->MeasureImageExtents(r, e1, e2);
        for (const auto& [e, s] : {std::pair{e1, s1}, std::pair{e2, s2}})
        {
            const double w = (e[1] - e[0]) * s;
            const double h = (e[3] - e[2]) * s;
            EXPECT_LE(w, quarter[0] + 1e-9);
            EXPECT_LE(h, quarter[1] + 1e-9);
            EXPECT_TRUE(std::fabs(w - quarter[0]) < 1e-9 || std::fabs(h - quarter[1]) < 1e-9);
        }
        // After the fit the work vertices hold the recovered object.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR((m_pView->m_vWork[i] - r.vRecovered[i] * s2).Length(), 0.0, 1e-12);
    }
}

TEST_F(ObjectFitting, InsetIsOnePixelAtTheObjectsDistance)
{
    struct Case
    {
        double cmPerPixel, objectCm;
        float viewCm;
        double inset;
    };
    const Case cases[] = {
        {28.7 / 1024, 50, 100, 0.0140137}, // the defaults: half of a 28.7 cm / 1024 pixel
        {28.7 / 2048, 50, 100, 0.00700684},
        {28.7 / 1024, 25, 100, 0.00700684},
        {28.7 / 1024, 50, 50, 0.0280273},
    };
    for (const Case& c : cases)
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
            const double distance = (o1 - p).Cross(q - p).Length() / (q - p).Length();
            EXPECT_NEAR(distance, m_pView->m_dEdgeInsetCm, 1e-12);
        }
    }
}

TEST_F(ObjectFitting, BoxCentroidsAreTheMeansOfTheirEightVertices)
{
    for (int i = 0; i < 16; ++i)
        m_pView->m_vWork[i].Set(i, i * i, -2.0 * i);
    m_pView->ComputeBoxCentroids();
    // Box k: vertices 4k..4k+7; box 1 shares its layers with both neighbours.
    const CVector3 want[3] = {{3.5, 17.5, -7}, {7.5, 61.5, -15}, {11.5, 137.5, -23}};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR((m_pView->m_vWorkCentroid[k] - want[k]).Length(), 0.0, 1e-12) << k;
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
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrialRecord r = CuboidRecord(2, 1);
        for (int i = 0; i < 16; ++i)
        {
            const CVector3& p = r.vOriginal[i];
            r.vOriginal[i].Set(p.x * c.scaleAxes.x + 0.25, p.y * c.scaleAxes.y - 0.5,
                               p.z * c.scaleAxes.z + 1.0);
            // The recovered object degenerates the same way.
            const CVector3& q = r.vRecovered[i];
            r.vRecovered[i].Set(q.x * c.scaleAxes.x + 2, q.y * c.scaleAxes.y, q.z * c.scaleAxes.z);
        }
        m_pView->FitExampleObjects(r);
        EXPECT_NEAR(OriginalScale(m_pView, r), c.expected, 1e-9);
        for (const CDisplayObject* mesh : {m_pView->m_pOriginalMesh, m_pView->m_pRecoveredMesh})
        {
            EXPECT_EQ(mesh->PrimitiveCount(), 100);
            for (const CVector3& p : MeshVertices(mesh))
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
    }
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
        double w, h;       // the original cuboid's image (its depth is 1.5)
        CVector3 offset;   // added to the original's vertices
        double screenCm;   // the screen's width and height
        double expected;   // the original's scale
        double cmPerPixel = 28.7 / 1024; // sets the occluders' inset, half of it
    };
    const Case cases[] = {
        {"1e-309 across: its scale would be infinite, it keeps its size", 2e-309, 1e-309, {}, 28.7,
         1.0},
        {"3e307 across: its scale would be 0, it shrinks into the drawable range", 3e307, 1.5e307,
         {}, 28.7, FITTED_COORDINATE_LIMIT / 1.5e307},
        {"far out along z: as large as can be drawn", 2, 1, {0, 0, 1e30}, 28.7,
         FITTED_COORDINATE_LIMIT / 1e30},
        {"a screen 1e70 cm across: as large as can be drawn", 2, 1, {}, 1e70,
         FITTED_COORDINATE_LIMIT / 1.0},
        {"an inset of 1e40 cm: the occluders stay where they are", 2, 1, {}, 28.7, 1.79375,
         2e40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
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
            for (const CVector3& p : MeshVertices(mesh))
                ASSERT_TRUE(FiniteAsFloats(p)) << p.x << " " << p.y << " " << p.z;
            for (const CPrimitiveNode* n = mesh->m_pNext; n; n = n->m_pNext)
                ASSERT_TRUE(FiniteAsFloats(n->m_pPrimitive->m_vNormal));
        }
    }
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
