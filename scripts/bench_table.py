#!/usr/bin/env python3
"""Prints the benchmark figures and the ratios that count from Google Benchmark's JSON output
(run with repetitions and aggregates only, so each figure is the median over the repetitions).

    scripts/bench_table.py terrain.json render.json export.json
"""
import json
import sys

MODES = {0: "outlined", 1: "filled", 2: "rendered"}
SIZES = {0: "640x480", 1: "1920x1080", 2: "4961x7016"}
RASTER_SIZES = {0: "320x240", 1: "588x336", 2: "1280x720", 3: "1920x1080", 4: "3840x2160"}
PNG_SIZES = {1: "588x336", 3: "1920x1080"}
# The most a pass through the image canvas may take of the plain replay of its operations.
RASTER_TARGETS = {0: 0.30, 1: 0.25, 2: 0.25}
# The ways of drawing through Qt that BM_QtVariant compares, the picture's canvas's first.
QT_VARIANTS = 7
MESH_FORMATS = ("stl", "obj", "ply", "glb")
HEIGHTMAPS = ["lattice 1025 (refine 3)", "lattice 4097 (refine 5)", "ground 1025",
              "ground 4097", "ground 4097 (refine 5)"]


def medians(paths):
    """Median figures and counters by benchmark name, without the aggregate's suffix."""
    figures = {}
    for path in paths:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("aggregate_name") != "median":
                    continue
                scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
                figures[b["run_name"]] = dict(b, ms=b["cpu_time"] * scale)
    return figures


def verdict(ok):
    return "met" if ok else "NOT met"


def main(paths):
    f = medians(paths)

    print("Generation (NewTerrain + Subdivide) beside the same Random(n) draws alone")
    print(f"{'plys':>4} {'draws':>7} {'generate us':>12} {'draws us':>10} {'ratio':>6}")
    for plys in range(1, 9):
        g, r = f[f"BM_Generate/{plys}"], f[f"BM_RandomDraws/{plys}"]
        print(f"{plys:>4} {r['draws']:>7.0f} {g['ms'] * 1e3:>12.1f} {r['ms'] * 1e3:>10.1f} "
              f"{g['ms'] / r['ms']:>6.2f}")
    ratio = f["BM_Generate/8"]["ms"] / f["BM_RandomDraws/8"]["ms"]
    print(f"target: generation at 8 plys <= 2x its draws: {ratio:.2f}, {verdict(ratio <= 2.0)}\n")

    print("Landscape file, 8 plys")
    for name in ("BM_LoadLandscape", "BM_SaveLandscape"):
        b = f[name]
        print(f"  {name[3:]:<14} {b['ms'] * 1e3:>8.1f} us  {b['allocs']:>4.0f} allocations")
    print()

    print("Whole pass (DrawSurface + DrawWalls), CPU ms: trace canvas into memory; picture canvas")
    print("into an RGB32 image beside the replay of the same operations straight into QPainter")
    header = f"{'plys':>4} {'mode':<9} {'trace':>6}"
    for s in SIZES.values():
        header += f" | {s + ' pass':>15} {'replay':>7} {'ratio':>5}"
    print(header)
    worst = 0.0
    for plys in range(5, 9):
        for mode, mode_name in MODES.items():
            t = f[f"BM_TracePass/plys:{plys}/mode:{mode}"]
            line = f"{plys:>4} {mode_name:<9} {t['ms']:>6.2f}"
            for size in SIZES:
                b = f[f"BM_PassAndReplay/plys:{plys}/mode:{mode}/size:{size}"]
                if plys == 8 and size == 1:
                    worst = max(worst, b["ratio"])
                line += f" | {b['pass_ms']:>15.2f} {b['replay_ms']:>7.2f} {b['ratio']:>5.2f}"
            print(line)
    print(f"target: pass / replay <= 1.10 at 1920x1080, 8 plys, every mode: worst {worst:.2f}, "
          f"{verdict(worst <= 1.10)}\n")

    print("Our own code of a pass alone, on a canvas that keeps nothing, at 640x480, CPU ms")
    print(f"{'plys':>4}" + "".join(f" {name:>9}" for name in MODES.values()))
    for plys in range(1, 9):
        print(f"{plys:>4}" + "".join(f" {f[f'BM_DrawScene/{plys}/{mode}']['ms']:>9.3f}"
                                     for mode in MODES))
    print()

    print("Heap allocations per pass at 1920x1080: picture canvas / its replay / trace canvas")
    print(f"{'mode':<9}" + "".join(f" {f'{p} plys':>17}" for p in range(5, 9)))
    ours_constant = True
    for mode, mode_name in MODES.items():
        line = f"{mode_name:<9}"
        for plys in range(5, 9):
            b = f[f"BM_PassAndReplay/plys:{plys}/mode:{mode}/size:1"]
            t = f[f"BM_TracePass/plys:{plys}/mode:{mode}"]
            line += f" {b['allocs']:>6.1f}/{b['replay_allocs']:>5.1f}/{t['allocs']:>3.0f}"
            # What the canvas adds to Qt's own allocations must not grow with the facets, which
            # quadruple with every ply; the trace canvas allocates nothing at all.
            ours_constant = ours_constant and b["allocs"] <= b["replay_allocs"] + 0.5 and t["allocs"] == 0
        print(line)
    print(f"target: allocations independent of depth (none beyond Qt's own): {verdict(ours_constant)}\n")

    print("Image canvas, 8 plys, CPU ms: the pass beside the replay of its operations into QPainter,")
    print("plain and clipped to the image (Qt at its best)")
    print(f"{'size':<9} {'mode':<9} {'pass':>6} {'replay':>7} {'clipped':>7} "
          f"{'ratio':>5} {'to clipped':>10}")
    over = []
    worst_clipped = 0.0
    for mode in MODES:
        for size, size_name in RASTER_SIZES.items():
            b = f[f"BM_RasterPass/plys:8/mode:{mode}/size:{size}"]
            if b["ratio"] > RASTER_TARGETS[mode]:
                over.append(f"{MODES[mode]} {size_name} {b['ratio']:.2f}")
            worst_clipped = max(worst_clipped, b["ratio_clipped"])
            print(f"{size_name:<9} {MODES[mode]:<9} {b['pass_ms']:>6.2f} "
                  f"{b['replay_ms']:>7.2f} {b['clipped_ms']:>7.2f} {b['ratio']:>5.2f} "
                  f"{b['ratio_clipped']:>10.2f}")
    print("target: pass / replay <= 0.30 outlined, <= 0.25 filled and rendered, at every size: "
          + ("met" if not over else "NOT met (" + ", ".join(over) + ")")
          + f"; pass / clipped replay <= 0.80: worst {worst_clipped:.2f}, "
          f"{verdict(worst_clipped <= 0.80)}\n")

    print("PNG writing beside the pass, as the command line draws and writes, 8 plys, CPU ms")
    print(f"{'size':<9} {'mode':<9} {'pass':>6} {'write':>6} {'ratio':>5} {'Qt write':>8} {'KiB':>6}")
    for size, size_name in PNG_SIZES.items():
        for mode in (0, 2):
            b = f[f"BM_PngWrite/plys:8/mode:{mode}/size:{size}"]
            print(f"{size_name:<9} {MODES[mode]:<9} {b['pass_ms']:>6.2f} {b['write_ms']:>6.2f} "
                  f"{b['ratio']:>5.2f} {b['qt_write_ms']:>8.2f} {b['bytes'] / 1024:>6.0f}")
    ratio = f["BM_PngWrite/plys:8/mode:2/size:3"]["ratio"]
    print(f"target: write / pass <= 1 for a rendered 1920x1080 PNG: {ratio:.2f}, "
          f"{verdict(ratio <= 1.0)}\n")

    qt_variants(f)

    print("Refinement of an 8-ply landscape beside the same offsets drawn alone")
    print(f"{'levels':>6} {'draws':>8} {'refine ms':>10} {'draws ms':>9} {'ratio':>6}")
    for levels in range(1, 6):
        r, d = f[f"BM_Refine/{levels}"], f[f"BM_RefineDraws/{levels}"]
        print(f"{levels:>6} {r['draws']:>8.0f} {r['ms']:>10.2f} {d['ms']:>9.2f} {r['ms'] / d['ms']:>6.2f}")
    ratio = f["BM_Refine/5"]["ms"] / f["BM_RefineDraws/5"]["ms"]
    print(f"target: refinement to 13 plys <= 2x its draws: {ratio:.2f}, {verdict(ratio <= 2.0)}")
    command, png = f["BM_RefinedHeightmapCommand"]["ms"], f["BM_HeightmapPngAlone"]["ms"]
    ratio = command / png
    print(f"refine 5 and write the 4097 x 4097 PNG: {command:.0f} ms; the PNG alone {png:.0f} ms")
    print(f"target: the whole command <= 4x the PNG alone: {ratio:.2f}, {verdict(ratio <= 4.0)}\n")

    print("Ground resampling of 8 plys, CPU ms: the generated landscape beside a hostile file whose")
    print("every facet covers the whole ground")
    print(f"{'cells':>6} {'generated':>10} {'hostile':>8} {'ratio':>6}")
    worst = 0.0
    for cells in (1025, 4097, 8193):
        g = f[f"BM_GroundResample/hostile:0/cells:{cells}"]["ms"]
        h = f[f"BM_GroundResample/hostile:1/cells:{cells}"]["ms"]
        if cells >= 4097:
            worst = max(worst, h / g)
        print(f"{cells:>6} {g:>10.1f} {h:>8.1f} {h / g:>6.2f}")
    print(f"target: hostile <= 4x generated at 4097 and 8193 cells: worst {worst:.2f}, "
          f"{verdict(worst <= 4.0)}\n")

    print("Heightmap PNGs of 8 plys, into memory, beside libdeflate at level 1 on the same filtered")
    print("rows (made outside its timing) and the filtering alone; CPU ms and KiB")
    print(f"{'map':<24} {'ours':>7} {'KiB':>7} {'library':>8} {'KiB':>7} {'filter':>7} "
          f"{'time':>5} {'size':>5}")
    size_ok = time_ok = True
    for index, name in enumerate(HEIGHTMAPS):
        ours, library, filtering = (f[f"BM_HeightmapPng/map:{index}/writer:{w}"] for w in range(3))
        time, size = ours["ms"] / library["ms"], ours["bytes"] / library["bytes"]
        size_ok, time_ok = size_ok and size <= 1.05, time_ok and time <= 1.0
        print(f"{name:<24} {ours['ms']:>7.1f} {ours['bytes'] / 1024:>7.0f} {library['ms']:>8.1f} "
              f"{library['bytes'] / 1024:>7.0f} {filtering['ms']:>7.1f} {time:>5.2f} {size:>5.2f}")
    print(f"target: size <= 1.05x the library's: {verdict(size_ok)}; "
          f"time <= the library's: {verdict(time_ok)}\n")

    mesh_exports(f)


def qt_variants(f):
    print("Other ways of drawing through Qt: the replay of an 8-ply pass at 1920x1080, CPU ms, and")
    print("its ratio to the cosmetic pen with source over on RGB32, the picture's canvas's way")
    print(f"{'variant':<34}" + "".join(f" {name:>9} {'ratio':>5}" for name in MODES.values()))
    for variant in range(QT_VARIANTS):
        runs = [f[f"BM_QtVariant/variant:{variant}/mode:{mode}"] for mode in MODES]
        line = f"{runs[0]['label']:<34}"
        for mode, b in zip(MODES, runs):
            canvas = f[f"BM_QtVariant/variant:0/mode:{mode}"]["ms"]
            line += f" {b['ms']:>9.2f} {b['ms'] / canvas:>5.2f}"
        print(line)
    print()


def manual_ms(b):
    """A benchmark timed by hand (a child process's CPU), in ms."""
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]


def mesh_exports(f):
    print("Mesh exports of 8 plys refined 3 to 5 levels, whole varnello-cli runs to /dev/null: CPU ms,")
    print("ns a facet of the refined lattice and peak MB, beside the .r16 heightmap of each refinement")
    print(f"{'refine':>6} {'r16 ms':>7} | " + " | ".join(
        f"{name + ' ms':>8} {'x r16':>5} {'ns':>5} {'MB':>4}" for name in MESH_FORMATS))
    runs = {}
    for refine in (3, 4, 5):
        r16 = manual_ms(f[f"BM_R16HeightmapCommand/{refine}/manual_time"])
        line = f"{refine:>6} {r16:>7.1f} |"
        for index, name in enumerate(MESH_FORMATS):
            b = f[f"BM_MeshExportCommand/format:{index}/refine:{refine}/manual_time"]
            runs[name, refine] = b
            line += (f" {manual_ms(b):>8.0f} {manual_ms(b) / r16:>5.1f} "
                     f"{b['ns_per_facet']:>5.1f} {b['peak_MB']:>4.0f} |")
        print(line.rstrip(" |"))
    r16 = manual_ms(f["BM_R16HeightmapCommand/5/manual_time"])
    times = {name: manual_ms(runs[name, 5]) / r16 for name in MESH_FORMATS}
    growth = max(runs[name, 5]["ns_per_facet"] / runs[name, 3]["ns_per_facet"]
                 for name in MESH_FORMATS)
    peak = max(runs[name, 5]["peak_MB"] for name in MESH_FORMATS)
    binary = ("stl", "ply", "glb")
    print(f"target at refine 5: STL, PLY and glTF <= 8x the .r16, OBJ <= 30x: "
          f"{times['stl']:.1f}, {times['ply']:.1f}, {times['glb']:.1f}, {times['obj']:.1f}, "
          f"{verdict(all(times[name] <= 8 for name in binary) and times['obj'] <= 30)}")
    print(f"target: ns a facet at refine 5 <= 1.2x refine 3's: worst {growth:.2f}, "
          f"{verdict(growth <= 1.2)}; peak memory <= 300 MB: {peak:.0f}, {verdict(peak <= 300)}")
    generated = f["BM_LandscapeStl/landscape:0"]["ms"]
    print(f"STL of 8 plys in process: generated {generated:.2f} ms; facets over the whole ground "
          f"{f['BM_LandscapeStl/landscape:1']['ms']:.2f} ms; thousands of slivers "
          f"{f['BM_LandscapeStl/landscape:2']['ms']:.2f} ms")


if __name__ == "__main__":
    main(sys.argv[1:])
