// A user's mesh laid out for flat shading: shared vertices, each triangle turned so that its last
// vertex carries its normal; on the screen, the same pixels as one begin/end pair a triangle
// with the triangle's normal at every corner; and the image pane's picture of it, the same
// pixels and depths as the mesh drawn anew.
#include "frame_probe.h"
#include "geometry/flat_mesh.h"
#include "headless_session.h"
#include "presentation/examples_file.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace
{
struct Shape
{
    const char* name;
    std::vector<float> corners; // nine floats a triangle
    std::vector<float> normals; // three floats a triangle
    std::size_t nPositions = 0; // distinct corner positions
};

void AddTriangle(Shape* s, const CVector3& p0, const CVector3& p1, const CVector3& p2)
{
    for (const CVector3* p : {&p0, &p1, &p2})
        s->corners.insert(s->corners.end(), {float(p->x), float(p->y), float(p->z)});
    // As the examples file's reader makes them: counter-clockwise seen from the normal's side.
    const CVector3 n = (p1 - p0).Cross(p2 - p1).Normalized();
    s->normals.insert(s->normals.end(), {float(n.x), float(n.y), float(n.z)});
}

// A lumpy ball of 'rings' bands of 'segments' quads between two poles, counter-clockwise from
// outside; with 'lastRing' below 'rings' a bowl open at the bottom, whose inside shows.
// Neighbouring triangles are never in one plane, so most positions need copies.
Shape Lumpy(const char* name, int rings, int segments, int lastRing)
{
    const double pi = std::acos(-1.0);
    const auto at = [&](int i, int j)
    {
        if (i == 0)
            return CVector3(0.0, 3.0, 0.0);
        if (i == rings)
            return CVector3(0.0, -3.0, 0.0);
        const double a = pi * i / rings, b = 2.0 * pi * (j % segments) / segments;
        const double r = 3.0 + 0.4 * std::sin(3.0 * a + 2.0 * b) + 0.2 * std::cos(5.0 * b);
        return CVector3(r * std::sin(a) * std::cos(b), r * std::cos(a),
                        -r * std::sin(a) * std::sin(b));
    };
    Shape s{name, {}, {}, 0};
    for (int i = 0; i < lastRing; ++i)
        for (int j = 0; j < segments; ++j)
        {
            if (i > 0)
                AddTriangle(&s, at(i, j), at(i + 1, j), at(i, j + 1));
            if (i + 1 < rings)
                AddTriangle(&s, at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
        }
    s.nPositions = 2 + std::size_t(rings - 1) * segments;
    if (lastRing < rings)
        s.nPositions = 1 + std::size_t(lastRing) * segments;
    return s;
}

// A flat square of two triangles in each of a 4 x 4 grid: every triangle has the same normal,
// so no position needs a copy.
Shape FlatGrid()
{
    Shape s{"flat grid", {}, {}, 25};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const CVector3 a(x - 2.0, y - 2.0, 0.0), b(x - 1.0, y - 2.0, 0.0),
                c(x - 1.0, y - 1.0, 0.0), d(x - 2.0, y - 1.0, 0.0);
            AddTriangle(&s, a, b, c);
            AddTriangle(&s, a, c, d);
        }
    return s;
}

// The shape with every triangle's corners in the other order, its normals turned over.
Shape TurnedOver(Shape s)
{
    for (std::size_t t = 0; 9 * t < s.corners.size(); ++t)
        for (int c = 0; c < 3; ++c)
        {
            std::swap(s.corners[9 * t + c], s.corners[9 * t + 3 + c]);
            s.normals[3 * t + c] = -s.normals[3 * t + c];
        }
    return s;
}

std::vector<Shape> Shapes()
{
    Shape inward = TurnedOver(Lumpy("closed ball turned inside out", 14, 20, 14));
    return {Lumpy("closed ball", 14, 20, 14), std::move(inward), Lumpy("open bowl", 14, 20, 9),
            FlatGrid()};
}

const float* Corner(const Shape& s, std::size_t t, int k)
{
    return &s.corners[9 * t + 3 * k];
}

// Which corner of triangle t of the shape the mesh's vertex v stands at, or -1.
int CornerAt(const Shape& s, const FlatShadedMesh& m, std::size_t t, std::uint32_t v)
{
    for (int k = 0; k < 3; ++k)
        if (std::memcmp(Corner(s, t, k), &m.arrPositions[3 * v], 3 * sizeof(float)) == 0)
            return k;
    return -1;
}

// The corner of each triangle that the mesh draws last.
std::vector<int> LastCorners(const Shape& s, const FlatShadedMesh& m)
{
    std::vector<int> last(s.normals.size() / 3);
    for (std::size_t t = 0; t < last.size(); ++t)
        last[t] = CornerAt(s, m, t, m.arrIndices[3 * t + 2]);
    return last;
}
} // namespace

TEST(FlatShadedMesh, TrianglesKeepTheirCornersAndOrderAndEndOnTheirNormal)
{
    for (const Shape& s : Shapes())
    {
        SCOPED_TRACE(s.name);
        const FlatShadedMesh m = BuildFlatShadedMesh(s.corners, s.normals);
        const std::size_t nTriangles = s.normals.size() / 3;
        ASSERT_EQ(m.arrIndices.size(), 3 * nTriangles);
        const std::size_t nVertices = m.arrPositions.size() / 3;
        ASSERT_EQ(m.arrNormals.size(), m.arrPositions.size());
        // Shared: the distinct positions, and a copy at most for each triangle.
        EXPECT_GE(nVertices, s.nPositions);
        EXPECT_LE(nVertices, s.nPositions + nTriangles);
        for (std::size_t t = 0; t < nTriangles; ++t)
        {
            const std::uint32_t* i = &m.arrIndices[3 * t];
            ASSERT_LT(*std::max_element(i, i + 3), nVertices);
            // The same three corners, turned: the order round the triangle stays.
            const int last = CornerAt(s, m, t, i[2]);
            ASSERT_GE(last, 0) << "triangle " << t;
            EXPECT_EQ(CornerAt(s, m, t, i[0]), (last + 1) % 3) << "triangle " << t;
            EXPECT_EQ(CornerAt(s, m, t, i[1]), (last + 2) % 3) << "triangle " << t;
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(m.arrNormals[3 * i[2] + c], s.normals[3 * t + c]) << "triangle " << t;
        }
        // Only the last vertex's normal counts, and no two triangles with different normals
        // can share one: a lumpy shape needs about one vertex a triangle, the flat grid none
        // beyond its positions.
        if (std::string(s.name) == "flat grid")
            EXPECT_EQ(nVertices, s.nPositions);
        else
            EXPECT_GT(nVertices, nTriangles * 9 / 10);
    }
    // Nothing in, nothing out.
    const FlatShadedMesh empty = BuildFlatShadedMesh({}, {});
    EXPECT_TRUE(empty.arrPositions.empty() && empty.arrIndices.empty());
}

namespace
{
// The shape with its last triangle left out, or beside its copy turned over.
Shape WithoutLast(Shape s)
{
    s.corners.resize(s.corners.size() - 9);
    s.normals.resize(s.normals.size() - 3);
    return s;
}

Shape WithTurnedCopy(Shape s)
{
    const Shape turned = TurnedOver(s);
    s.corners.insert(s.corners.end(), turned.corners.begin(), turned.corners.end());
    s.normals.insert(s.normals.end(), turned.normals.begin(), turned.normals.end());
    return s;
}
} // namespace

TEST(FlatShadedMesh, ASurfaceClosedRoundAVolumeIsASolidAndWhichSidesFaceOut)
{
    const Shape ball = Lumpy("closed ball", 14, 20, 14);
    // The ball's normals point out: away from its centre.
    std::size_t nOut = 0;
    for (std::size_t t = 0; 3 * t < ball.normals.size(); ++t)
    {
        double dot = 0.0;
        for (int c = 0; c < 3; ++c)
            dot +=
                ball.normals[3 * t + c] * (ball.corners[9 * t + c] + ball.corners[9 * t + 3 + c] +
                                           ball.corners[9 * t + 6 + c]);
        nOut += dot > 0.0 ? 1 : 0;
    }
    ASSERT_EQ(nOut, ball.normals.size() / 3);
    const struct
    {
        Shape shape;
        int nSolid;
    } cases[] = {
        {ball, 1},
        {TurnedOver(ball), -1},
        {WithoutLast(ball), 0},
        {Lumpy("open bowl", 14, 20, 9), 0},
        {FlatGrid(), 0},
        // Every edge met once each way, but round no volume.
        {WithTurnedCopy(FlatGrid()), 0},
        // Two faces on one edge each way too many.
        {WithTurnedCopy(ball), 0},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(n++);
        const FlatShadedMesh m = BuildFlatShadedMesh(c.shape.corners, c.shape.normals);
        EXPECT_EQ(m.nSolid, c.nSolid);
        float radius = 0.0f;
        for (std::size_t i = 0; i < c.shape.corners.size(); i += 3)
            radius = std::max(radius, std::sqrt(c.shape.corners[i] * c.shape.corners[i] +
                                                c.shape.corners[i + 1] * c.shape.corners[i + 1] +
                                                c.shape.corners[i + 2] * c.shape.corners[i + 2]));
        EXPECT_NEAR(m.fRadius, radius, 1e-5);
    }
}

namespace
{
using scene_test::Render;

// One begin/end pair a triangle of the shape's own corners, its normal at every corner, in the
// pane and turn that the view gives a user's mesh; 'last' names the corner to send last.
void DrawCorners(CHalvrenView* v, const Shape& s, const CMatrix3& r, GLenum shading,
                 const std::vector<int>& last, GLenum cull)
{
    if (cull)
    {
        glCullFace(cull);
        glEnable(GL_CULL_FACE);
    }
    glEnable(GL_LIGHTING);
    v->SetupObjectPane(PANE_LEFT, v->m_dObjectDistanceCm);
    const GLdouble m[16] = {r.m[0][0], r.m[1][0], r.m[2][0], 0.0,       r.m[0][1], r.m[1][1],
                            r.m[2][1], 0.0,       r.m[0][2], r.m[1][2], r.m[2][2], 0.0,
                            0.0,       0.0,       0.0,       1.0};
    glMultMatrixd(m);
    glColor3f(1.0f, 1.0f, 1.0f);
    glShadeModel(shading);
    for (std::size_t t = 0; t < last.size(); ++t)
    {
        glBegin(GL_TRIANGLES);
        glNormal3fv(&s.normals[3 * t]);
        for (int k = 1; k <= 3; ++k)
            glVertex3fv(Corner(s, t, (last[t] + k) % 3));
        glEnd();
    }
    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);
}

HeadlessOptions Frame800x600()
{
    HeadlessOptions o;
    o.nScreenWidth = o.nClientWidth = 800;
    o.nScreenHeight = o.nClientHeight = 600;
    return o;
}

struct Difference
{
    int nPixels = 0;
    int nMaxLevels = 0;
};

Difference Compare(const HeadlessFrame& a, const HeadlessFrame& b)
{
    Difference d;
    for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
    {
        int most = 0;
        for (int c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        d.nPixels += most > 0 ? 1 : 0;
        d.nMaxLevels = std::max(d.nMaxLevels, most);
    }
    return d;
}
} // namespace

TEST(FlatShadedMesh, DrawsTheSamePixelsAsOneBeginEndATriangleWithItsNormalAtEachCorner)
{
    HeadlessSession session(Frame800x600());
    CHalvrenView* v = session.View();
    ASSERT_NE(v, nullptr);
    for (const Shape& s : Shapes())
    {
        SCOPED_TRACE(s.name);
        FlatShadedMesh m = BuildFlatShadedMesh(s.corners, s.normals);
        UserExample e;
        e.nTriangles = s.normals.size() / 3;
        SetExampleMesh(&e, FlatShadedMesh(m));
        const std::vector<int> last = LastCorners(s, m);
        const std::vector<int> given(last.size(), 2);
        for (const CMatrix3& r :
             {OrientationFromAngles(0, 0, 0), OrientationFromAngles(20, -30, 0),
              OrientationFromAngles(-75, 140, 33), OrientationFromAngles(160, 10, -60)})
        {
            const HeadlessFrame mesh =
                Render(session, [&](CHalvrenView* view) { view->DrawUserMesh(PANE_LEFT, e, r); });
            GLint shading = 0;
            glGetIntegerv(GL_SHADE_MODEL, &shading);
            EXPECT_EQ(shading, GL_SMOOTH) << "the rest of the frame is drawn smooth";
            EXPECT_GT(LitBox(mesh, 20).count, 2000);
            // Flat, with the corners sent in the mesh's turn.
            const HeadlessFrame flat = Render(session, [&](CHalvrenView* view)
                                              { DrawCorners(view, s, r, GL_FLAT, last, 0); });
            if (m.nSolid == 0)
            {
                const Difference d = Compare(mesh, flat);
                EXPECT_EQ(d.nPixels, 0) << "up to " << d.nMaxLevels << " levels apart";
            }
            else
            {
                // A solid's triangles that turn their inner side to the eye are left out. The
                // begin/end frame shows one only where it meets one turning its outer side at
                // the same depth, at an edge, and the one drawn later wins: there the two may
                // differ, and nowhere else.
                const HeadlessFrame inner = Render(
                    session, [&](CHalvrenView* view)
                    { DrawCorners(view, s, r, GL_FLAT, last, m.nSolid > 0 ? GL_FRONT : GL_BACK); });
                int nAtInner = 0, nElsewhere = 0;
                for (std::size_t i = 0; i < mesh.rgba.size(); i += 4)
                {
                    if (std::memcmp(&mesh.rgba[i], &flat.rgba[i], 4) == 0)
                        continue;
                    const bool bInner = std::memcmp(&flat.rgba[i], &inner.rgba[i], 4) == 0;
                    (bInner ? nAtInner : nElsewhere) += 1;
                }
                EXPECT_EQ(nElsewhere, 0);
                EXPECT_LE(nAtInner, LitBox(flat, 20).count / 1000) << "at inner sides";
            }
            // The benchmark's reference draws the same as this test's.
            const HeadlessFrame immediate = Render(
                session, [&](CHalvrenView* view) { view->DrawUserMeshImmediate(PANE_LEFT, e, r); });
            EXPECT_EQ(Compare(flat, immediate).nPixels, 0);
            // Smooth, the corners in the file's order: the light stands at a point, so the
            // three corners of a triangle are lit a little differently and smooth shading
            // blends them where flat shading takes the last. The look is the same: a level
            // apart on a 6 cm shape where they differ.
            const HeadlessFrame smooth = Render(session, [&](CHalvrenView* view)
                                                { DrawCorners(view, s, r, GL_SMOOTH, given, 0); });
            const Difference ds = Compare(flat, smooth);
            EXPECT_LE(ds.nMaxLevels, 2) << ds.nPixels << " pixels apart";
        }
    }
}

namespace
{
UserExample ExampleOf(const Shape& s)
{
    FlatShadedMesh m = BuildFlatShadedMesh(s.corners, s.normals);
    UserExample e;
    e.nTriangles = s.normals.size() / 3;
    SetExampleMesh(&e, std::move(m));
    for (int k = 0; k < 50; ++k)
    {
        e.arrImagePoints.insert(e.arrImagePoints.end(), {10.0 + k, 20.0 + 0.5 * k});
        e.arrCloud.insert(e.arrCloud.end(), {0.05f * k, -0.03f * k, 0.0f});
    }
    return e;
}

struct Drawn
{
    HeadlessFrame frame;
    std::vector<float> depth;
};

// The frame and its depths after 'draw'.
Drawn DrawnBy(HeadlessSession& session, const std::function<void(CHalvrenView*)>& draw)
{
    Drawn d;
    CHalvrenView* v = session.View();
    d.frame = Render(session,
                     [&](CHalvrenView* view)
                     {
                         draw(view);
                         d.depth.resize(std::size_t(v->m_nClientWidth) * v->m_nClientHeight);
                         glReadPixels(0, 0, v->m_nClientWidth, v->m_nClientHeight,
                                      GL_DEPTH_COMPONENT, GL_FLOAT, d.depth.data());
                     });
    return d;
}

// The real-object scene with the image pane's mesh drawn anew.
void DrawSceneAnew(CHalvrenView* v, const UserExample& e)
{
    glEnable(GL_LIGHTING);
    v->DrawUserMesh(PANE_TOP, e, v->m_matStart);
    v->DrawUserImagePoints(PANE_TOP, e);
    v->DrawUserMesh(PANE_LEFT, e, v->m_matObjectRot[0]);
    v->DrawUserCloud(PANE_RIGHT, e, v->m_matObjectRot[1]);
    v->SetupPane(PANE_RIGHT, "Recovered Object");
    v->SetupPane(PANE_LEFT, "Original Object");
    v->SetupPane(PANE_TOP, "2D Image");
}
} // namespace

TEST(FlatShadedMesh, TheImagePanesPictureDrawsAsTheMeshDrawnAnew)
{
    HeadlessSession session(Frame800x600());
    CHalvrenView* v = session.View();
    ASSERT_NE(v, nullptr);
    // The headless frame: a depth buffer and one sample a pixel.
    ASSERT_TRUE(CFramePicture::FrameCanKeep());
    // A ball large enough that the image pane's mesh reaches into the lower left pane's, where
    // the depths it leaves decide what shows.
    auto set = std::make_shared<UserExampleSet>();
    set->push_back(ExampleOf(Lumpy("closed ball", 30, 40, 30)));
    set->push_back(ExampleOf(Lumpy("open bowl", 30, 40, 20)));
    (*set)[0].matStart = OrientationFromAngles(30, -20, 0);
    (*set)[1].matStart = OrientationFromAngles(-60, 45, 10);
    v->m_pUserExamples = set;
    v->m_nMode = MODE_SET_2;
    v->m_nExample = 0;
    v->SetUpRealExample();
    v->m_bShowImageObject = true;
    v->m_bShowPoints = true;
    {
        const UserExample& e = (*set)[0];
        const HeadlessFrame top = Render(session, [&](CHalvrenView* view)
                                         { view->DrawUserMesh(PANE_TOP, e, view->m_matStart); });
        const HeadlessFrame left = Render(session, [&](CHalvrenView* view)
                                          { view->DrawUserMesh(PANE_LEFT, e, view->m_matStart); });
        int both = 0;
        for (int y = 0; y < top.nHeight; ++y)
            for (int x = 0; x < top.nWidth; ++x)
                both += std::max({top.At(x, y).r, top.At(x, y).g, top.At(x, y).b}) > 0 &&
                                std::max({left.At(x, y).r, left.At(x, y).g, left.At(x, y).b}) > 0
                            ? 1
                            : 0;
        ASSERT_GT(both, 1000) << "the two panes' meshes overlap";
    }
    // Each step changes what the frame shows; after the steps that change the image pane's
    // set-up, the picture is taken anew, and after the others it is put back as it was.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"the first frame", [] {}},
        {"the lower pane turned", [&] { v->m_matObjectRot[0] = OrientationFromAngles(10, 80, 0); }},
        {"the start orientation changed", [&] { v->m_matStart = OrientationFromAngles(5, 5, 5); }},
        {"the object distance changed", [&] { v->m_dObjectDistanceCm *= 1.25; }},
        {"another set of the same examples",
         [&]
         {
             auto other = std::make_shared<UserExampleSet>(*set);
             (*other)[0].matStart = OrientationFromAngles(-10, 20, 30);
             v->m_pUserExamples = other;
             set = other;
             v->SetUpRealExample();
         }},
        {"the next example",
         [&]
         {
             v->m_nExample = 1;
             v->SetUpRealExample();
         }},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        const UserExample* e = v->CurrentUserExample();
        ASSERT_NE(e, nullptr);
        const Drawn anew = DrawnBy(session, [&](CHalvrenView* view) { DrawSceneAnew(view, *e); });
        EXPECT_GT(LitBox(anew.frame, 20).count, 5000);
        // Twice: the picture taken (or kept) and the picture put back.
        for (int frame = 0; frame < 2; ++frame)
        {
            const Drawn scene =
                DrawnBy(session, [](CHalvrenView* view) { view->DrawRealObjectScene(); });
            EXPECT_EQ(Compare(scene.frame, anew.frame).nPixels, 0) << "frame " << frame;
            EXPECT_TRUE(scene.depth == anew.depth) << "frame " << frame;
            EXPECT_TRUE(v->m_userImageMesh.Taken());
        }
    }

    // A frame caught in feedback mode (a vector figure is made so) holds the image pane's
    // polygons even while a picture of the pane is kept: the same polygons as the scene drawn
    // anew, not pixels in their place.
    const UserExample* e = v->CurrentUserExample();
    ASSERT_NE(e, nullptr);
    const auto fedBack = [&](const std::function<void()>& draw)
    {
        std::vector<GLfloat> buffer(std::size_t(1) << 24);
        int nPolygons = 0, nPixels = 0;
        Render(session,
               [&](CHalvrenView*)
               {
                   glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR,
                                    buffer.data());
                   glRenderMode(GL_FEEDBACK);
                   draw();
                   const GLint nUsed = glRenderMode(GL_RENDER);
                   ASSERT_GT(nUsed, 0) << "feedback buffer overflow";
                   // GL_3D_COLOR in RGBA: x, y, z and four colour values a vertex.
                   for (GLint i = 0; i < nUsed;)
                   {
                       const GLenum token = static_cast<GLenum>(buffer[i++]);
                       if (token == GL_POLYGON_TOKEN)
                       {
                           ++nPolygons;
                           i += 1 + 7 * static_cast<GLint>(buffer[i]);
                       }
                       else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
                           i += 14;
                       else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
                                token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN)
                       {
                           nPixels += token == GL_DRAW_PIXEL_TOKEN;
                           i += 7;
                       }
                       else
                           i += 1; // a pass-through token and its value
                   }
               });
        return std::make_pair(nPolygons, nPixels);
    };
    ASSERT_TRUE(v->m_userImageMesh.Taken());
    const auto scene = fedBack([&] { v->DrawRealObjectScene(); });
    const auto anew = fedBack([&] { DrawSceneAnew(v, *e); });
    EXPECT_GT(anew.first, 1000);
    EXPECT_EQ(scene.first, anew.first);
    EXPECT_EQ(scene.second, 0);
}
