#!/usr/bin/python3
"""fontTools' view of a font's layout, as the layout model holds it.

  layout_judge.py dump OUT_FOLDER FONT...  writes OUT_FOLDER/<n>.order (glyph order, one name a
                                          line) and OUT_FOLDER/<n>.layout (the layout dump) per font
  layout_judge.py kern OUT_FOLDER        writes a 'kern' table of format 0 pairs in the Microsoft layout
                                          (OUT_FOLDER/ms.kern) and in the Apple layout (apple.kern), and
                                          prints the pairs, "left right value" a line, by glyph id
  layout_judge.py shape FONT RUNS_FILE    applies the font's 'liga' lookups and then the pair
                                          adjustments of its 'kern' lookups to each run (glyph names
                                          separated by blanks, one run a line) and prints
                                          "names | x-advance adjustments" per run
  layout_judge.py mort FILE               decompiles FILE as a 'mort' table (glyph i named g<i>) and
                                          prints its chains, feature entries, subtables and the
                                          glyph mapping of each noncontextual subtable by glyph id

The dump follows the model's rules: lookups of both tables in reading order (GPOS first), their
modelled subtables, features that keep at least one usable lookup, and the language systems of
both tables merged by script and language tag.
"""
import sys

from fontTools.ttLib import TTFont, newTable

GPOS_KINDS = {1, 2, 3, 4}
GSUB_KINDS = {1, 2, 3, 4, 5, 6}
EXTENSION = {"GPOS": 9, "GSUB": 7}


def names(glyphs):
    return " ".join(sorted(glyphs))


def value(v):
    if v is None:
        return "0,0,0,0"
    return ",".join(str(getattr(v, f, 0) or 0) for f in ("XPlacement", "YPlacement", "XAdvance", "YAdvance"))


def empty(v):
    return value(v) == "0,0,0,0"


def anchor(a):
    return "-" if a is None else f"{a.XCoordinate},{a.YCoordinate}"


def class_members(class_def):
    members = {}
    for glyph, cls in (class_def.classDefs.items() if class_def else []):
        members.setdefault(cls, []).append(glyph)
    return members


def records(recs):
    return ",".join(f"{r.SequenceIndex}:{r.LookupListIndex}" for r in recs)


def dump_gsub(kind, st, out):
    fmt = getattr(st, "Format", 0)
    if kind == 1:
        out.append(" single " + " ".join(f"{a}>{b}" for a, b in st.mapping.items()))
    elif kind in (2, 3):
        mapping = st.mapping if kind == 2 else st.alternates
        out.append((" multiple " if kind == 2 else " alternate ") +
                   " ".join(f"{a}>{','.join(b)}" for a, b in mapping.items()))
    elif kind == 4:
        items = []
        for first, ligs in st.ligatures.items():
            for lig in ligs:
                items.append(",".join([first] + list(lig.Component)) + ">" + lig.LigGlyph)
        out.append(" ligature " + " ".join(items))
    elif kind == 5:
        out.append(" context")
        if fmt == 1:
            for i, glyph in enumerate(st.Coverage.glyphs):
                if i >= len(st.SubRuleSet) or st.SubRuleSet[i] is None:
                    continue
                for rule in st.SubRuleSet[i].SubRule:
                    inputs = "|".join([glyph] + list(rule.Input))
                    out.append(f"  rule in={inputs} rec={records(rule.SubstLookupRecord)}")
        elif fmt == 2:
            members = class_members(st.ClassDef)
            for i, rule_set in enumerate(st.SubClassSet):
                if rule_set is None:
                    continue
                for rule in rule_set.SubClassRule:
                    classes = [i] + list(rule.Class)
                    inputs = "|".join(names(members.get(c, [])) for c in classes)
                    out.append(f"  rule in={inputs} rec={records(rule.SubstLookupRecord)}")
        elif fmt == 3:
            inputs = "|".join(names(c.glyphs) for c in st.Coverage)
            out.append(f"  rule in={inputs} rec={records(st.SubstLookupRecord)}")
    elif kind == 6:
        out.append(" chain")
        if fmt == 3:
            parts = ["|".join(names(c.glyphs) for c in cs)
                     for cs in (st.BacktrackCoverage, st.InputCoverage, st.LookAheadCoverage)]
            out.append(f"  rule bt={parts[0]} in={parts[1]} la={parts[2]} rec={records(st.SubstLookupRecord)}")


def dump_gpos(kind, st, glyph_id, out):
    fmt = getattr(st, "Format", 0)
    if kind == 1:
        out.append(f" single format {fmt} cov " + " ".join(st.Coverage.glyphs))
        if fmt == 1:
            out.append("  value " + value(st.Value))
        elif fmt == 2:
            n = min(st.ValueCount, len(st.Coverage.glyphs))
            out.append("  values " + " ".join(value(v) for v in st.Value[:n]))
    elif kind == 2:
        recs = []
        cov = st.Coverage.glyphs
        if fmt == 1:
            for i, pair_set in enumerate(st.PairSet[:len(cov)]):
                for r in pair_set.PairValueRecord:
                    if empty(r.Value1) and empty(r.Value2):
                        continue
                    recs.append(([cov[i]], [r.SecondGlyph], r.Value1, r.Value2))
        elif fmt == 2:
            m1, m2 = class_members(st.ClassDef1), class_members(st.ClassDef2)
            listed = set(st.ClassDef1.classDefs) if st.ClassDef1 else set()
            class0 = [g for g in cov if g not in listed]
            for c1, rec1 in enumerate(st.Class1Record):
                for c2, rec2 in enumerate(rec1.Class2Record):
                    if c2 == 0 or (empty(rec2.Value1) and empty(rec2.Value2)):
                        continue
                    first = class0 if c1 == 0 else m1.get(c1, [])
                    second = m2.get(c2, [])
                    if first and second:
                        recs.append((first, second, rec2.Value1, rec2.Value2))
        recs.sort(key=lambda r: (not (len(r[0]) == 1 and len(r[1]) == 1), glyph_id[r[0][0]], glyph_id[r[1][0]]))
        out.append(f" pair format {fmt} cov " + " ".join(cov))
        for first, second, v1, v2 in recs:
            out.append(f"  {names(first)} / {names(second)} = {value(v1)} {value(v2)}")
    elif kind == 3:
        out.append(" cursive cov " + " ".join(st.Coverage.glyphs))
        for r in st.EntryExitRecord:
            out.append(f"  {anchor(r.EntryAnchor)} {anchor(r.ExitAnchor)}")
    elif kind == 4:
        out.append(f" markbase classes {st.ClassCount} marks " + " ".join(st.MarkCoverage.glyphs) +
                   " bases " + " ".join(st.BaseCoverage.glyphs))
        for r in st.MarkArray.MarkRecord:
            out.append(f"  mark {r.Class} {anchor(r.MarkAnchor)}")
        for r in st.BaseArray.BaseRecord:
            out.append("  base " + " ".join(anchor(a) for a in r.BaseAnchor))


def dump(font):
    glyph_id = {g: i for i, g in enumerate(font.getGlyphOrder())}
    out = []
    lookup_base = 0
    features = []      # (tag, global lookups) of kept features
    languages = {}     # (script, language) -> [required, [features]]
    for tag in ("GPOS", "GSUB"):
        if tag not in font:
            continue
        table = font[tag].table
        lookups = table.LookupList.Lookup if table.LookupList else []
        kinds = GPOS_KINDS if tag == "GPOS" else GSUB_KINDS
        for i, lookup in enumerate(lookups):
            kind = lookup.LookupType
            subtables = []
            for st in lookup.SubTable:
                if kind == EXTENSION[tag] or hasattr(st, "ExtSubTable"):
                    kind = st.ExtensionLookupType
                    st = st.ExtSubTable
                subtables.append(st)
            kept = [st for st in subtables if kind in kinds]
            out.append(f"lookup {lookup_base + i} {tag} type {kind} flag {lookup.LookupFlag} subtables {len(kept)}")
            for st in kept:
                (dump_gpos(kind, st, glyph_id, out) if tag == "GPOS" else dump_gsub(kind, st, out))
        feature_desc = []
        for record in (table.FeatureList.FeatureRecord if table.FeatureList else []):
            usable = [lookup_base + m for m in record.Feature.LookupListIndex if m < len(lookups)]
            ftag = "REQD" if record.FeatureTag == "    " else record.FeatureTag
            desc = f"{ftag}({','.join(map(str, usable))})" if usable else None
            feature_desc.append(desc)
            if desc:
                features.append(desc)
        for srec in (table.ScriptList.ScriptRecord if table.ScriptList else []):
            systems = []
            if srec.Script.DefaultLangSys is not None:
                systems.append(("dflt", srec.Script.DefaultLangSys))
            systems += [(r.LangSysTag, r.LangSys) for r in srec.Script.LangSysRecord]
            for ltag, ls in systems:
                entry = languages.setdefault((srec.ScriptTag, ltag), ["-", []])
                req = ls.ReqFeatureIndex
                entry[0] = feature_desc[req] if req != 0xFFFF and req < len(feature_desc) and feature_desc[req] else "-"
                entry[1] += [feature_desc[f] for f in ls.FeatureIndex if f < len(feature_desc) and feature_desc[f]]
        lookup_base += len(lookups)
    for desc in sorted(features):
        out.append("feature " + desc)
    for (script, ltag), (req, feats) in sorted(languages.items()):
        out.append(f"language {script} {ltag} required {req} features {' '.join(sorted(feats))}")
    return "\n".join(out) + "\n"


def shape(font, runs_file):
    gsub, gpos = font["GSUB"].table, font["GPOS"].table
    gsub_lookups, gpos_lookups = gsub.LookupList.Lookup, gpos.LookupList.Lookup

    def feature_lookups(table, tag):
        found = []
        for record in table.FeatureList.FeatureRecord:
            if record.FeatureTag == tag:
                found += [m for m in record.Feature.LookupListIndex if m not in found]
        return sorted(found)

    def subtables(lookup):
        return [getattr(st, "ExtSubTable", st) for st in lookup.SubTable]

    for line in open(runs_file):
        run = line.split()
        if not run:
            continue
        for m in feature_lookups(gsub, "liga"):
            lookup = gsub_lookups[m]
            out, i = [], 0
            while i < len(run):
                done = False
                for st in subtables(lookup):
                    for lig in st.ligatures.get(run[i], []):
                        n = len(lig.Component) + 1
                        if run[i + 1:i + n] == list(lig.Component):
                            out.append(lig.LigGlyph)
                            i += n
                            done = True
                            break
                    if done:
                        break
                if not done:
                    out.append(run[i])
                    i += 1
            run = out
        adjust = [0] * len(run)
        for m in feature_lookups(gpos, "kern"):
            lookup = gpos_lookups[m]
            if lookup.LookupType not in (2, 9):
                continue
            for i in range(1, len(run)):
                a, b = run[i - 1], run[i]
                for st in subtables(lookup):
                    if a not in st.Coverage.glyphs:
                        continue
                    if st.Format == 1:
                        pairs = st.PairSet[st.Coverage.glyphs.index(a)].PairValueRecord
                        hit = [r for r in pairs if r.SecondGlyph == b]
                        if not hit:
                            continue
                        v1, v2 = hit[0].Value1, hit[0].Value2
                    else:
                        c1 = st.ClassDef1.classDefs.get(a, 0)
                        c2 = st.ClassDef2.classDefs.get(b, 0)
                        record = st.Class1Record[c1].Class2Record[c2]
                        v1, v2 = (record.Value1, record.Value2) if c2 != 0 else (None, None)
                    adjust[i - 1] += (getattr(v1, "XAdvance", 0) or 0) if v1 is not None else 0
                    adjust[i] += (getattr(v2, "XAdvance", 0) or 0) if v2 is not None else 0
                    break
        print(" ".join(run) + " | " + " ".join(map(str, adjust)))


def kern(folder):
    from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0
    order = [".notdef"] + [f"g{i}" for i in range(1, 40)]
    font = TTFont()
    font.setGlyphOrder(order)
    pairs = {}
    for left in range(1, 40, 3):
        for right in range(2, 40, 5):
            value = ((left * 37 + right * 11) % 241) - 120
            if value:
                pairs[(order[left], order[right])] = value
    for name, version, apple in (("ms", 0, False), ("apple", 1.0, True)):
        table = newTable("kern")
        table.version = version
        sub = KernTable_format_0(apple=apple)
        sub.version, sub.coverage, sub.tupleIndex = 0, 0 if apple else 1, 0
        sub.kernTable = dict(pairs)
        table.kernTables = [sub]
        font["kern"] = table
        with open(f"{folder}/{name}.kern", "wb") as f:
            f.write(table.compile(font))
    for (left, right), value in sorted(pairs.items(), key=lambda p: (order.index(p[0][0]), order.index(p[0][1]))):
        print(order.index(left), order.index(right), value)


def mort(path):
    order = [f"g{i}" for i in range(0x10000)]
    font = TTFont()
    font.setGlyphOrder(order)
    table = newTable("mort")
    table.decompile(open(path, "rb").read(), font)
    print(f"version 0x{table.table.Version:08X} chains {len(table.table.MorphChain)}")
    for chain in table.table.MorphChain:
        print(f"chain flags 0x{chain.DefaultFlags:08X} length {chain.StructLength}")
        for f in chain.MorphFeature:
            print(f"feature {f.FeatureType} {f.FeatureSetting} 0x{f.EnableFlags:08X} 0x{f.DisableFlags:08X}")
        for sub in chain.MorphSubtable:
            print(f"subtable length {sub.StructLength} coverage 0x{sub.CoverageFlags:02X} type {sub.MorphType} "
                  f"flags 0x{sub.SubFeatureFlags:08X}")
            mapping = getattr(sub.SubStruct, "Substitution", None) or {}
            for glyph, substitute in sorted(mapping.items(), key=lambda p: order.index(p[0])):
                print(f"map {order.index(glyph)} {order.index(substitute)}")


def main():
    if sys.argv[1] == "dump":
        folder = sys.argv[2]
        for n, path in enumerate(sys.argv[3:]):
            font = TTFont(path, lazy=False)
            with open(f"{folder}/{n}.order", "w") as f:
                f.write("\n".join(font.getGlyphOrder()) + "\n")
            with open(f"{folder}/{n}.layout", "w") as f:
                f.write(dump(font))
    elif sys.argv[1] == "kern":
        kern(sys.argv[2])
    elif sys.argv[1] == "shape":
        shape(TTFont(sys.argv[2]), sys.argv[3])
    elif sys.argv[1] == "mort":
        mort(sys.argv[2])


if __name__ == "__main__":
    main()
