// Kills a saving game with SIGKILL at random moments, over and over, and checks after
// each kill that the store is whole: every key of the same generation, never older than
// the last one seen, the previous generation beside it whole too, and a copy with one
// flipped byte reading as the latest or the previous save.
//   stunt_soak [--kills N] [--seed S] [--dir FOLDER]
#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "platform/prefs/prefs_store.h"

namespace fs = std::filesystem;
using platform::PrefsStore;

namespace {

// Each round forks a child that saves without pause, kills it after roughly 0 to 40 ms and, once
// it is reaped, opens the same folder in the parent to judge what is left. The two processes share
// only that folder, and it is kept from round to round, so the generation number climbs through
// the whole run. One number is written under many keys, which turns a half-made save into a
// visible mismatch. A second folder holds the copy with the flipped byte, so that check cannot
// harm the store the next child carries on from.
constexpr int kLevels = 15;

// Runs in the child and ends only by the kill. It continues from the number the last kill left
// behind. The numbered keys are all set before the one flush or save, so mixed numbers on disk
// point to a broken write.
[[noreturn]] void saveForever(const fs::path& file, unsigned seed) {
    PrefsStore store(file, nullptr);
    std::mt19937 random(seed);
    for (int generation = store.getInt("generation") + 1;; ++generation) {
        store.setInt("generation", generation);
        for (int level = 1; level <= kLevels; ++level)
            store.setFloat("star" + std::to_string(level), float(generation));
        store.setString("LastTimeOpen", std::to_string(generation));
        // Files of changing sizes, so a kill lands in writes of every length.
        store.setString("padding", std::string(std::uniform_int_distribution<int>(0, 6000)(random), 'x'));
        // Generations 7, 14, 21 and so on take the flush path, so kills land in both ways of
        // writing.
        if (generation % 7 == 0)
            store.flush("suspend");
        else
            store.save();
    }
}

// The generation every key agrees on, or -1 when they disagree. No keys: 0.
int generationOf(const PrefsStore::Values& values) {
    auto it = values.find("generation");
    // A kill before the first save is done leaves no keys, which is a fair result. Keys without a
    // generation are not.
    if (it == values.end()) return values.empty() ? 0 : -1;
    const int g = std::get<std::int32_t>(it->second);
    for (int level = 1; level <= kLevels; ++level) {
        auto star = values.find("star" + std::to_string(level));
        if (star == values.end() || std::get<float>(star->second) != float(g)) return -1;
    }
    auto time = values.find("LastTimeOpen");
    if (time == values.end() || std::get<std::string>(time->second) != std::to_string(g)) return -1;
    return g;
}

// A missing file reads as empty text, which the callers take as nothing to check.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 1000;
    unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    fs::path dir = fs::temp_directory_path() / fmt::format("stuntrun-soak-{}", ::getpid());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--kills" && i + 1 < argc)
            kills = std::atoi(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else {
            // An option given last without its value ends up here too.
            std::cerr << "usage: stunt_soak [--kills N] [--seed S] [--dir FOLDER]\n";
            return 2;
        }
    }
    fs::remove_all(dir);
    fs::create_directories(dir / "store");
    fs::create_directories(dir / "flipped");
    const fs::path file = dir / "store" / "prefs.json";
    std::cout << fmt::format("stunt_soak: {} kills, seed {}, in {}\n", kills, seed, dir.string()) << std::flush;

    std::mt19937 random(seed);
    int damaged = 0, missingAfterKill = 0, flipsRecovered = 0, flipsHarmless = 0, lastGeneration = 0;
    for (int round = 1; round <= kills; ++round) {
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            return 2;
        }
        // saveForever never returns, so the child cannot reach the checks below.
        if (child == 0) saveForever(file, seed + static_cast<unsigned>(round));
        ::usleep(std::uniform_int_distribution<int>(0, 40000)(random));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        auto fail = [&](const std::string& why) {
            ++damaged;
            std::cerr << fmt::format("round {}: {}\n", round, why);
        };
        int generation = 0;
        {
            PrefsStore survivor(file, nullptr);
            generation = generationOf(survivor.values());
            if (survivor.setAside()) fail("the file was damaged and set aside");
            if (generation < 0) fail("keys of different generations");
            // If the last round showed 40, a child killed before its first save leaves 40, which
            // passes; 39 does not.
            if (generation < lastGeneration)
                fail(fmt::format("generation {} after {}: a save was lost", generation, lastGeneration));
            if (survivor.recovered()) ++missingAfterKill;
            // The previous generation is whole too, one save behind.
            std::string error;
            const std::string previousText = readText(survivor.previousFile());
            if (!previousText.empty()) {
                auto previous = PrefsStore::parse(previousText, error);
                const int p = previous ? generationOf(*previous) : -1;
                // Normally 12 stands beside 11. If the main file was gone, the store itself read
                // the previous file, so both numbers are 12.
                if (p < 0 || (p != generation - 1 && !(survivor.recovered() && p == generation)))
                    fail(fmt::format("previous generation {} beside {} ({})", p, generation, error));
            }
        }
        // A failed round may give -1 or a smaller number; the maximum keeps the floor from sinking
        // with it.
        lastGeneration = std::max(lastGeneration, generation);

        // One flipped byte in a copy: the latest save or the previous one, never less.
        const std::string text = readText(file);
        if (!text.empty() && fs::exists(dir / "store" / "prefs.json.previous")) {
            // Files from the last round must go first: copy_file throws when its target exists.
            for (auto& entry : fs::directory_iterator(dir / "flipped")) fs::remove(entry.path());
            std::string flipped = text;
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, flipped.size() - 1)(random);
            // The mask is never 0, so the byte always changes: 'x' (0x78) with mask 1 becomes 'y'
            // (0x79).
            flipped[at] = static_cast<char>(flipped[at] ^ std::uniform_int_distribution<int>(1, 255)(random));
            std::ofstream(dir / "flipped" / "prefs.json", std::ios::binary) << flipped;
            fs::copy_file(dir / "store" / "prefs.json.previous", dir / "flipped" / "prefs.json.previous");
            PrefsStore copy(dir / "flipped" / "prefs.json", nullptr);
            const int g = generationOf(copy.values());
            // With the store at 20, reading 20 unrecovered or 19 recovered passes; 19 without the
            // recovery flag fails.
            if (g == generation && !copy.recovered())
                ++flipsHarmless;
            else if (g == generation - 1 && copy.recovered())
                ++flipsRecovered;
            else
                fail(fmt::format("a flipped byte at {} gave generation {} beside {}", at, g, generation));
        }
    }
    std::cout << fmt::format(
        "stunt_soak: {} kills, {} damaged stores; last generation {}; {} times the file was missing (a kill "
        "between the two renames, until the next save) and the previous generation was read; one flipped byte: {} "
        "recovered the previous generation, {} changed nothing\n",
        kills, damaged, lastGeneration, missingAfterKill, flipsRecovered, flipsHarmless);
    fs::remove_all(dir);
    return damaged == 0 ? 0 : 1;
}
