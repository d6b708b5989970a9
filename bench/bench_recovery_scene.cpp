// The paint of a recovery example beside that of a real-object example, on the headless backend:
// the whole paint as the paint handler makes it (clear, the scene, swap; the headless swap reads
// the frame back), the scene's drawing alone (finished on the GPU, no read-back), and the set-up
// of an example (fitting and rebuilding both display objects).
#include "geometry/matrix3.h"
#include "headless_session.h"
#include "presentation/trial_record.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

namespace
{
HeadlessSession& Session()
{
    static HeadlessSession session;
    return session;
}

void SetUpRecoveryExample(CHalvrenView* v, int k)
{
    const TrialRecord& rec = *v->m_arrTrials[k];
    v->m_nMode = MODE_SET_1;
    v->m_nTrial = k;
    v->FitExampleObjects(rec);
    v->m_matStart = OrientationFromAngles(rec.dRotX, rec.dRotY, rec.dRotZ);
    v->m_matObjectRot[0] = v->m_matStart;
    v->m_matObjectRot[1].SetAxisRotation(ROTATE_NONE, 0.0);
}

void SetUpRealObjectExample(CHalvrenView* v)
{
    v->m_nMode = MODE_SET_2;
    v->m_nExample = 0;
    v->ComputeDatasetCentroids();
    v->SetUpRealExample();
}

template <typename Draw> void PaintLoop(benchmark::State& state, Draw draw, bool bSwap)
{
    CHalvrenView* v = Session().View();
    for (auto _ : state)
    {
        glLoadIdentity();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw(v);
        if (bSwap)
            SwapBuffers(v->m_pDC->GetSafeHdc());
        else
            glFinish();
    }
}

void BM_PaintRecoveryExample(benchmark::State& state)
{
    SetUpRecoveryExample(Session().View(), 0);
    PaintLoop(state, [](CHalvrenView* v) { v->DrawRecoveryExampleScene(); }, true);
}

void BM_PaintRealObjectExample(benchmark::State& state)
{
    SetUpRealObjectExample(Session().View());
    PaintLoop(state, [](CHalvrenView* v) { v->DrawRealObjectScene(); }, true);
}

void BM_DrawRecoveryExample(benchmark::State& state)
{
    SetUpRecoveryExample(Session().View(), 0);
    PaintLoop(state, [](CHalvrenView* v) { v->DrawRecoveryExampleScene(); }, false);
}

void BM_DrawRealObjectExample(benchmark::State& state)
{
    SetUpRealObjectExample(Session().View());
    PaintLoop(state, [](CHalvrenView* v) { v->DrawRealObjectScene(); }, false);
}

void BM_FitExampleObjects(benchmark::State& state)
{
    CHalvrenView* v = Session().View();
    int k = 0;
    for (auto _ : state)
    {
        v->FitExampleObjects(*v->m_arrTrials[k]);
        k = (k + 1) % static_cast<int>(v->m_arrTrials.size());
    }
}
} // namespace

BENCHMARK(BM_PaintRecoveryExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintRealObjectExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRecoveryExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawRealObjectExample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitExampleObjects)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
