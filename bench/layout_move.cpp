// 整体移动 (move every input of a layout) on layouts of 2,000 and 20,000
// inputs, as packages from elsewhere bring them: one arrow press reads the
// layout, moves every input listed in "configItems" and writes the file.
// Also the single-input save design mode runs on every change.
//   build/bench/bench_layout_move
#include "core/templates/InputLayoutStore.h"
#include "core/util/AtomicFile.h"
#include "core/util/ProgramFolder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kdd;

namespace {

constexpr int kTemplate = 1499;

// A layout of n inputs, each with its five keys, all listed.
void writeLayout(const ProgramFolder &folder, int n)
{
    QByteArray text = "[view]\n";
    QByteArray listed;
    for (int i = 0; i < n; ++i) {
        const QByteArray name = "box" + QByteArray::number(i);
        listed += name + ',';
        text += name + ".x=" + QByteArray::number(30 + i % 700) + '\n' + name + ".y="
                + QByteArray::number(30 + i % 400) + '\n' + name + ".w=80\n" + name + ".h=20\n" + name + ".v=1\n";
    }
    text += "configItems=" + listed + '\n';
    writeFileAtomically(folder.configFile(QStringLiteral("kdd%1.ini").arg(kTemplate)), text);
}

void BM_MoveAll(benchmark::State &state)
{
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    writeLayout(folder, int(state.range(0)));
    InputLayoutStore store(folder, kTemplate);
    for (auto _ : state)
        if (!store.moveAll(InputLayoutStore::Axis::X, 1))
            state.SkipWithError("layout not written");
    state.SetLabel(QStringLiteral("%1 inputs").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_MoveAll)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_SaveOneInput(benchmark::State &state)
{
    QTemporaryDir dir;
    const ProgramFolder folder(dir.path());
    writeLayout(folder, int(state.range(0)));
    InputLayoutStore store(folder, kTemplate);
    int i = 0;
    for (auto _ : state)
        if (!store.saveInput(QStringLiteral("box%1").arg(i++ % 100), {40, 40, 80, 20, true}))
            state.SkipWithError("layout not written");
    state.SetLabel(QStringLiteral("%1 inputs").arg(state.range(0)).toStdString());
}
BENCHMARK(BM_SaveOneInput)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
