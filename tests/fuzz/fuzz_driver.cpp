// A bounded random-input loop for the fuzz targets when they are not built with libFuzzer:
// runs every file of the corpus folders given on the command line, then mutations of them
// (bytes flipped, inserted, deleted, pieces of two inputs spliced) from a fixed seed, so a
// run is repeatable. A target reports a fault by aborting; the input that did it is written to
// "fuzz-crash-<target>.bin" in the working folder first, for a rerun with that file alone.
//
//   velka-fuzz-<target> [--runs N] [--seed S] CORPUS_DIR_OR_FILE...
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

QByteArray currentInput;

void saveCurrentInput(int) {
    QFile out(QStringLiteral("fuzz-crash-" VELKA_FUZZ_TARGET ".bin"));
    if (out.open(QIODevice::WriteOnly)) out.write(currentInput);
    std::fprintf(stderr, "fuzz: the input that failed is in fuzz-crash-" VELKA_FUZZ_TARGET ".bin\n");
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

void runOne(const QByteArray& input) {
    currentInput = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.constData()),
                           static_cast<std::size_t>(input.size()));
}

std::vector<QByteArray> readCorpus(const std::vector<QString>& paths) {
    std::vector<QByteArray> corpus;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        QStringList files;
        if (info.isDir())
            for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name)) files << path + u'/' + name;
        else
            files << path;
        for (const QString& file : files) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) corpus.push_back(f.readAll());
        }
    }
    if (corpus.empty()) corpus.push_back({});
    return corpus;
}

QByteArray mutate(const QByteArray& base, const std::vector<QByteArray>& corpus, std::mt19937& rng) {
    QByteArray out = base;
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int step = 0; step < steps; ++step) {
        const auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<int>(rng() % n); };
        switch (rng() % 5) {
        case 0:  // flip a bit
            if (!out.isEmpty()) out[pick(out.size())] = static_cast<char>(out[pick(out.size())] ^ (1 << (rng() % 8)));
            break;
        case 1:  // insert a byte, often one that matters to text parsers
        {
            static const char interesting[] = {'\0', '\n', '\r', '=', '[', ']', ';', '-', ',', '.', ' ', '\x7f'};
            const char c = rng() % 2 ? interesting[rng() % sizeof interesting] : static_cast<char>(rng());
            out.insert(pick(out.size() + 1), c);
            break;
        }
        case 2:  // delete a run of bytes
            if (!out.isEmpty()) {
                const int at = pick(out.size());
                out.remove(at, 1 + pick(std::min<std::size_t>(8, out.size() - at)));
            }
            break;
        case 3:  // splice a piece of another input
        {
            const QByteArray& other = corpus[pick(corpus.size())];
            if (!other.isEmpty()) {
                const int from = pick(other.size());
                out.insert(pick(out.size() + 1), other.mid(from, 1 + pick(other.size() - from)));
            }
            break;
        }
        default:  // a UTF-8 Greek letter or a 4-byte character
        {
            static const char* pieces[] = {"\xce\x86", "\xcf\x82", "\xce\x90", "\xf0\x9f\x98\x80", "\xef\xbb\xbf"};
            out.insert(pick(out.size() + 1), pieces[rng() % 5]);
            break;
        }
        }
    }
    return out.left(4096);
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 20000;
    unsigned seed = 1;
    std::vector<QString> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else
            paths.push_back(QString::fromLocal8Bit(argv[i]));
    }
    std::signal(SIGABRT, saveCurrentInput);
    const std::vector<QByteArray> corpus = readCorpus(paths);
    for (const QByteArray& input : corpus) runOne(input);
    std::mt19937 rng(seed);
    for (long run = 0; run < runs; ++run) runOne(mutate(corpus[rng() % corpus.size()], corpus, rng));
    std::printf("fuzz " VELKA_FUZZ_TARGET ": %zu corpus inputs and %ld mutations, no fault\n", corpus.size(), runs);
    return 0;
}
