"""Writes the benchmark's folder tree and prints what the search should make of it.

usage: generate_tree.py ROOT FONTS_DIR
ROOT must not exist. FONTS_DIR holds the fonts that bench_search fixtures wrote.
"""
import os
import shutil
import sys

TARGET_STEMS = ["QnVeltoriStdDB", "QnKarumeStd-Medium", "QnSelvaStd-UB", "QnDoravinStd-XB",
                "QnDoravinKnStd-XB"]
CODES = ["40311", "40312", "40313", "40314", "40315"]
MAX_LISTED_DEPTH = 6
FILES = 200_000
# Sub-folders per folder at depths 0..7: 29,660 folders, the deepest at depth 8.
BRANCHING = [10, 5, 4, 3, 3, 3, 2, 1]


def is_candidate(name):
    if len(name) >= 40 or ".otf" not in name:
        return False
    stem = name[:name.rfind(".")]
    return any(stem.startswith(s) for s in TARGET_STEMS)


def main():
    root, fonts = sys.argv[1], sys.argv[2]
    os.makedirs(root)
    folders = [(root, 0)]
    level = [(root, 0)]
    for depth, children in enumerate(BRANCHING):
        nxt = []
        for path, _ in level:
            for c in range(children):
                sub = os.path.join(path, f"dir{depth + 1}_{c}")
                os.mkdir(sub)
                nxt.append((sub, depth + 1))
        folders.extend(nxt)
        level = nxt

    # Ordinary files, most of them plainly not fonts, some that only look a little like one.
    lookalikes = ["Arial.otf", "QnVeltoriStdDB.OTF", "QnVeltoriStdDB-notes.txt", "qnveltoristddb.otf",
                  "XQnKarumeStd-Medium.otf", "QnVeltoriStdDB-with-a-much-too-long-name.otf",
                  "QnSelvaStd.otf", "40311.txt", "40311"]
    candidates = 0
    for i in range(FILES):
        path, depth = folders[i % len(folders)]
        if i % 1000 == 7:
            name = lookalikes[(i // 1000) % len(lookalikes)]
        else:
            name = f"file{i:06d}.{('txt', 'dat', 'png', 'xml')[i % 4]}"
        full = os.path.join(path, name)
        if os.path.exists(full):
            name = f"{i}-{name}"
            full = os.path.join(path, name)
        with open(full, "wb"):
            pass
        if depth <= MAX_LISTED_DEPTH and is_candidate(name):
            candidates += 1

    # The target fonts: accepted copies, another release, another target; some too deep.
    accepted = 0
    by_depth = {}
    for path, depth in folders:
        by_depth.setdefault(depth, []).append(path)
    placements = [("QnVeltoriStdDB.otf", d, True) for d in (0, 2, 4, 6, 7, 8)]
    placements += [("QnVeltoriStdDB-old.otf", 3, False), ("QnKarumeStd-Medium.otf", 5, False)]
    for k, (name, depth, accepts) in enumerate(placements):
        folder = by_depth[depth][(k * 7) % len(by_depth[depth])]
        shutil.copyfile(os.path.join(fonts, name), os.path.join(folder, name))
        if depth <= MAX_LISTED_DEPTH:
            candidates += 1
            accepted += 1 if accepts else 0

    # Download folders: two reachable (add/ at depth 5 and 6), one too deep (depth 7).
    downloads = 0
    for depth, code in ((0, CODES[0]), (1, CODES[3]), (2, CODES[1])):
        add = os.path.join(by_depth[depth][0], "ProgramData", "Quentlar", "Fonts", "Download", "add")
        os.makedirs(add)
        open(os.path.join(add, code), "wb").close()
        downloads += 1 if depth + 5 <= MAX_LISTED_DEPTH else 0

    print(f"folders {len(folders) - 1 + 3 * 5}")
    print(f"files {FILES + len(placements) + 3}")
    print(f"candidates {candidates}")
    print(f"expected_found {accepted}")
    print(f"expected_downloads {downloads}")


if __name__ == "__main__":
    main()
