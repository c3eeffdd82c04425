#include "engine/realtime_notifier.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <vector>

#include "midi/loopback_system.h"

namespace {

constexpr int kPatience = 60000;  // ms; only keeps a broken engine from hanging the suite

// Records the step messages and the depth of nested event loops each arrived at. At the first
// one it runs a nested loop, as a modal dialog would, until three more have come.
class NestingSink : public kelmora::EngineMessageSink {
public:
    void engineMessage(const kelmora::EngineMessage& message) override {
        if (message.msg != kelmora::WM_ENGINE_STEP) return;
        steps.push_back(message.lParam & 0xF);
        depths.push_back(depth_);
        if (steps.size() != 1) return;
        ++depth_;
        QElapsedTimer waited;
        waited.start();
        while (steps.size() < 4 && waited.elapsed() < kPatience) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
        }
        --depth_;
    }

    std::vector<int> steps;
    std::vector<int> depths;

private:
    int depth_ = 0;
};

}  // namespace

class RealtimeNotifierTest : public QObject {
    Q_OBJECT

private slots:
    void deliversInOrderAlsoInsideANestedLoop() {
        kelmora::LoopbackSystem midi;
        kelmora::RealtimeEngine engine(midi);
        NestingSink sink;
        engine.SetKelmoraHwnd32(&sink);
        const RealtimeNotifier notifier(engine);
        engine.SetKelmoraTempo32(240);
        engine.StartKelmoraTimer32(10, 0);

        QTRY_VERIFY_WITH_TIMEOUT(sink.steps.size() >= 6, kPatience);
        engine.StopKelmoraTimer32();
        const std::vector<int> steps(sink.steps.begin(), sink.steps.begin() + 6);
        QCOMPARE(steps, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        const std::vector<int> depths(sink.depths.begin(), sink.depths.begin() + 4);
        QCOMPARE(depths, (std::vector<int>{0, 1, 1, 1}));
    }
};

QTEST_GUILESS_MAIN(RealtimeNotifierTest)
#include "realtime_notifier_test.moc"
