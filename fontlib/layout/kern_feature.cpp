// Two feature blocks the library makes itself: the kern feature from the font's own kerning
// (glyph pairs, then kerning classes against glyphs and against each other), and the aalt
// feature gathering the single and alternate substitution features.
#include <algorithm>
#include <set>

#include "bytes/decimal_text.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/feature_text.h"

namespace fontlib::layout {

namespace {

// Glyph-pair statements per subtable before a break, and class-pair rows.
constexpr int32_t kPairsPerSubtable = 5000;
// Tested only where a left class begins, so a subtable can run past it until that class is
// finished.
constexpr int32_t kClassRowsPerSubtable = 1250;

// Null for a missing or unnamed glyph; the passes below skip such a glyph because a statement
// could not refer to it.
const char* NamedGlyph(FONT* font, int32_t g) {
  const GLYPH* glyph = font->GetGlyph(g);
  return glyph != nullptr && glyph->GetName() != nullptr && glyph->GetName()[0] != 0 ? glyph->GetName() : nullptr;
}

std::string ClassNameOf(const char* text) {
  char name[256];
  FONT::ClassName(name, sizeof name, text);
  return name;
}

// Writes the kern feature text in passes from the specific to the general. A class's kerning is
// stored on its key glyph, so pairs of a key glyph stand for the whole class. The glyph pairs
// already written are remembered in written_, and a later class statement against a glyph leaves
// them out, so a pair's own value wins over its class's. The roles are held by reference and must
// outlive the writer.
class KernWriter {
 public:
  KernWriter(FONT* font, const std::vector<KERN_CLASS_ROLE>& roles, int32_t master, const MM_WEIGHTS* weights)
      : font_(font), roles_(roles), master_(master), weights_(weights) {
    const auto count = static_cast<size_t>(std::max(font->GlyphCount(), 0));
    leftKey_.assign(count, false);
    rightKey_.assign(count, false);
    for (size_t c = 0; c < roles_.size() && c < static_cast<size_t>(font->classes.count); ++c) {
      // One name is pushed per class, so names_[c], roles_[c] and the font's class c all describe
      // the same class.
      names_.push_back(ClassNameOf(font->classes.data[c]));
      const int32_t key = roles_[c].keyGlyph;
      // Only a class whose name starts with an underscore turns its key glyph into a key;
      // otherwise that glyph's pairs stay ordinary glyph pairs.
      if (key < 0 || static_cast<size_t>(key) >= count || names_[c][0] != '_') continue;
      if (roles_[c].left) leftKey_[static_cast<size_t>(key)] = true;
      if (roles_[c].right) rightKey_[static_cast<size_t>(key)] = true;
    }
    for (size_t c = 0; c < names_.size(); ++c)
      classesWritten_ = classesWritten_ || (KerningClass(c) && (roles_[c].left || roles_[c].right));
  }

  // Good for one call: the text is moved out, while written_ and the counter keep their contents.
  std::string Write() {
    out_ = "feature kern {\n";
    GlyphPairs();
    // The break comes after the pass, closing the subtable before the next kind of statement
    // begins.
    if (LeftClassesAgainstGlyphs()) Break();
    if (GlyphsAgainstRightClasses()) Break();
    // The passes before count glyph pairs against one limit, while ClassPairs counts rows against
    // another, so it starts from zero.
    counter_ = 0;
    ClassPairs();
    out_ += "} kern;\n";
    return std::move(out_);
  }

 private:
  // Ids outside the table are simply not keys, so a pair that refers to a missing glyph does no
  // harm here.
  bool IsLeftKey(int32_t g) const { return g >= 0 && static_cast<size_t>(g) < leftKey_.size() && leftKey_[static_cast<size_t>(g)]; }
  bool IsRightKey(int32_t g) const { return g >= 0 && static_cast<size_t>(g) < rightKey_.size() && rightKey_[static_cast<size_t>(g)]; }
  // The size test must come first, as there can be fewer names than roles. An empty name yields
  // the terminator as its first character and so is not a kerning class.
  bool KerningClass(size_t c) const { return c < names_.size() && names_[c][0] == '_' && roles_[c].keyGlyph >= 0; }

  void Break() { out_ += "   subtable;\n"; }

  // Adds n statements' worth to the counter; breaks the subtable once it passes the limit
  // after something was written in this pass.
  void Count(int32_t n) {
    counter_ += n;
    // Runs before the statement is written, so the break lands ahead of it: at 5000, one more pair
    // makes 5001, the subtable is broken and the pair opens the next one. The first statement of a
    // pass never breaks, which avoids doubling a break that Write has just added.
    if (writtenInPass_ && counter_ > kPairsPerSubtable) {
      Break();
      counter_ = 0;
    }
    writtenInPass_ = true;
  }

  // Calls each with the second glyph and the value for every pair that starts with g, zero values
  // included, so callers filter those out themselves. A missing glyph gives no calls.
  template <typename F>
  void ForEachPair(int32_t g, F&& each) {
    const GLYPH* glyph = font_->GetGlyph(g);
    if (glyph == nullptr) return;
    for (int32_t k = 0; k < glyph->firstPairs.count; ++k) {
      const int32_t v = glyph->GetKerningValue(k, master_, weights_);
      each(glyph->firstPairs.data[k], v);
    }
  }

  std::vector<int32_t> Members(size_t c) {
    ITEMARRAY<int32_t> members;
    font_->GetClassMembers(&members, font_->classes.data[c]);
    return {members.data, members.data + members.count};
  }

  // The members not yet written against (or for) the other glyph; partial when some were.
  std::vector<int32_t> Unwritten(size_t c, int32_t other, bool membersFirst, bool* partial) {
    std::vector<int32_t> kept;
    *partial = false;
    for (int32_t m : Members(c)) {
      // Stored as left glyph, then right glyph whichever side the class is on, so that all passes
      // look up the same key.
      const std::pair<int32_t, int32_t> pair = membersFirst ? std::pair{m, other} : std::pair{other, m};
      // A member the class lists twice also ends up here the second time, since its pair has just
      // been inserted; the statement is then spelled out instead of using the class name.
      if (written_.count(pair) != 0) {
        *partial = true;
      } else if (font_->GetGlyph(m) != nullptr) {
        // Recorded before anything is written, so the caller has to write every member it gets
        // back or the pair is lost.
        written_.insert(pair);
        kept.push_back(m);
      }
    }
    return kept;
  }

  void MemberList(const std::vector<int32_t>& members) {
    out_ += '[';
    for (size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out_ += ' ';
      WriteFeatureName(out_, NamedGlyph(font_, members[i]) ? NamedGlyph(font_, members[i]) : "");
    }
    out_ += ']';
  }

  void Statement(const char* first, const char* second, int32_t v) {
    out_ += "   pos ";
    WriteFeatureName(out_, first);
    out_ += ' ';
    WriteFeatureName(out_, second);
    out_ += ' ';
    bytes::AppendDecimal(out_, v);
    out_ += ";\n";
  }

  void GlyphPairs() {
    writtenInPass_ = false;
    for (int32_t g = 0; g < font_->GlyphCount(); ++g) {
      // Pairs that start with a left key or end with a right key speak for classes and are left to
      // the later passes. A glyph that is only a right key is still an ordinary glyph when it
      // comes first.
      if (IsLeftKey(g) || NamedGlyph(font_, g) == nullptr) continue;
      ForEachPair(g, [&](int32_t r, int32_t v) {
        if (IsRightKey(r) || v == 0 || NamedGlyph(font_, r) == nullptr) return;
        Count(1);
        Statement(NamedGlyph(font_, g), NamedGlyph(font_, r), v);
        // The pairs written are looked up only by the passes that write kerning classes.
        if (classesWritten_) written_.insert({g, r});
      });
    }
  }

  bool LeftClassesAgainstGlyphs() {
    bool found = false;
    writtenInPass_ = false;
    for (size_t c = 0; c < names_.size(); ++c) {
      if (!roles_[c].left || !KerningClass(c)) continue;
      // The key glyph's pairs are read as the kerning of the whole left class.
      ForEachPair(roles_[c].keyGlyph, [&](int32_t r, int32_t v) {
        if (IsRightKey(r) || v == 0 || NamedGlyph(font_, r) == nullptr) return;
        // Set before the members are checked, so Write adds its break even if every pair turned
        // out to be written already.
        found = true;
        bool partial = false;
        const std::vector<int32_t> members = Unwritten(c, r, true, &partial);
        if (members.empty()) return;
        // An enum statement expands to one pair per member, so a class of 12 adds 12 to the
        // counter.
        Count(static_cast<int32_t>(members.size()));
        const std::string value = " " + std::to_string(v) + ";\n";
        // The class name is usable only if no member was dropped as already written. If A of a
        // class A, Aacute, Agrave already has its own pair with V, the other two go out as a
        // bracketed list; had only one been left, it would be a plain pair.
        if (!partial) {
          out_ += "   enum pos @" + names_[c] + " ";
          WriteFeatureName(out_, NamedGlyph(font_, r));
          out_ += value;
        } else if (members.size() == 1) {
          Statement(NamedGlyph(font_, members[0]), NamedGlyph(font_, r), v);
        } else {
          out_ += "   enum pos ";
          MemberList(members);
          out_ += ' ';
          WriteFeatureName(out_, NamedGlyph(font_, r));
          out_ += value;
        }
      });
    }
    return found;
  }

  bool GlyphsAgainstRightClasses() {
    bool found = false;
    writtenInPass_ = false;
    for (int32_t g = 0; g < font_->GlyphCount(); ++g) {
      if (IsLeftKey(g) || NamedGlyph(font_, g) == nullptr) continue;
      ForEachPair(g, [&](int32_t r, int32_t v) {
        // Does not stop at the first match, because one glyph can be the key of several right
        // classes. Where such classes share a member, the class earlier in the table writes its
        // pair and the later one leaves it out.
        for (size_t c = 0; c < names_.size(); ++c) {
          if (!roles_[c].right || !KerningClass(c) || roles_[c].keyGlyph != r || v == 0) continue;
          found = true;
          bool partial = false;
          const std::vector<int32_t> members = Unwritten(c, g, false, &partial);
          if (members.empty()) continue;
          Count(static_cast<int32_t>(members.size()));
          const std::string value = " " + std::to_string(v) + ";\n";
          if (!partial) {
            out_ += "   enum pos ";
            WriteFeatureName(out_, NamedGlyph(font_, g));
            out_ += " @" + names_[c] + value;
          } else if (members.size() == 1) {
            Statement(NamedGlyph(font_, g), NamedGlyph(font_, members[0]), v);
          } else {
            out_ += "   enum pos ";
            WriteFeatureName(out_, NamedGlyph(font_, g));
            out_ += ' ';
            MemberList(members);
            out_ += value;
          }
        }
      });
    }
    return found;
  }

  // Class against class needs no lookup in written_: these statements come last, after the
  // subtables of the more specific pairs, and OpenType takes the first subtable that applies.
  void ClassPairs() {
    for (size_t L = 0; L < names_.size(); ++L) {
      if (!roles_[L].left || !KerningClass(L)) continue;
      bool firstOfClass = true;
      ForEachPair(roles_[L].keyGlyph, [&](int32_t r, int32_t v) {
        for (size_t R = 0; R < names_.size(); ++R) {
          if (!roles_[R].right || roles_[R].keyGlyph != r || v == 0) continue;
          ++counter_;
          // Breaks only before a left class's first row. A class-based pair subtable ends the
          // lookup for every first glyph it covers, so rows of the same left class in a later
          // subtable would not be reached. At 1250 rows, a new left class makes 1251 and starts a
          // fresh subtable; a class already under way continues.
          if (counter_ > kClassRowsPerSubtable && firstOfClass) {
            Break();
            counter_ = 0;
          }
          firstOfClass = false;
          out_ += "   pos @" + names_[L] + " @" + names_[R] + " " + std::to_string(v) + ";\n";
        }
      });
    }
  }

  FONT* font_;
  const std::vector<KERN_CLASS_ROLE>& roles_;
  int32_t master_;
  const MM_WEIGHTS* weights_;
  std::vector<std::string> names_;
  std::vector<bool> leftKey_, rightKey_;
  std::set<std::pair<int32_t, int32_t>> written_;
  bool classesWritten_ = false;  // some kerning class is written against glyphs
  std::string out_;
  int32_t counter_ = 0;
  bool writtenInPass_ = false;
};

// Null for a font with a single master. Otherwise the pointer leads into the font, which must stay
// alive while it is used.
const MM_WEIGHTS* MasterWeights(FONT* font) {
  return font->design != nullptr && font->design->Masters() > 1 ? &font->storedWeights : nullptr;
}

}  // namespace

// Returns one role per class, at the class's index. A class without a record, or whose key name
// matches no glyph, keeps the default key glyph.
std::vector<KERN_CLASS_ROLE> KernClassRoles(FONT* font) {
  std::vector<KERN_CLASS_ROLE> roles;
  if (font == nullptr) return roles;
  ITEMARRAY<KERN_CLASS_INFO> records;
  font->LoadKerningClassFlags(&records);
  roles.resize(static_cast<size_t>(font->classes.count));
  for (int32_t c = 0; c < records.count && c < font->classes.count; ++c) {
    KERN_CLASS_ROLE& role = roles[static_cast<size_t>(c)];
    role.left = records.data[c].left != 0;
    role.right = records.data[c].right != 0;
    // The key glyph: the member marked with an apostrophe, else the first.
    char key[128];
    int32_t g = -1;
    // The key is looked up only for a class used on some side, and only once ClassKeyName has
    // filled the buffer.
    if ((role.left || role.right) && FONT::ClassKeyName(key, sizeof key, font->classes.data[c]) &&
        font->FindGlyph(key, &g, 1)) {
      role.keyGlyph = g;
    }
  }
  return roles;
}

std::unique_ptr<OT_FEATURE_INFO> WriteKernFeature(FONT* font, std::vector<KERN_CLASS_ROLE>& roles, int32_t master,
                                                  const MM_WEIGHTS* weights) {
  if (font == nullptr) return nullptr;
  // Changes the caller's vector: it is cut or padded with default roles so that every class index
  // has an entry before the writer uses it.
  roles.resize(static_cast<size_t>(font->classes.count));
  return std::make_unique<OT_FEATURE_INFO>(MakeTag("kern"), KernWriter(font, roles, master, weights).Write().c_str());
}

// Appends to out and leaves it untouched when the font is null or has no kerning pairs.
void WriteFontKernFeature(FONT* font, std::string& out) {
  if (font == nullptr || font->CountKerningPairs(0) <= 0) return;
  std::vector<KERN_CLASS_ROLE> roles = KernClassRoles(font);
  std::unique_ptr<OT_FEATURE_INFO> block = WriteKernFeature(font, roles, -1, MasterWeights(font));
  if (!block) return;
  out += block->text;
  out += '\n';
}

std::string FontKernFeatureText(FONT* font) {
  std::string text;
  WriteFontKernFeature(font, text);
  return text;
}

// Rebuilds the aalt block from the features as they stand, so run it again after features or
// lookups change.
void OT_DATA::MakeAaltFeature() {
  if (features.empty()) return;
  std::vector<uint32_t> selected;
  for (const auto& feature : features) {
    // Entries can be null, since the removal below empties a place without closing the gap. The
    // aalt feature must not list itself.
    if (!feature || TagEquals(feature->tag, "aalt") || feature->languages.empty() || feature->lookups.empty()) continue;
    // Every lookup has to qualify: one multiple (2) or ligature (4) substitution, a lookup from
    // another table or a missing one rules the feature out.
    const bool alternates = std::all_of(feature->lookups.begin(), feature->lookups.end(), [&](int32_t i) {
      const OT_LOOKUP* l = LookupAt(i);
      return l != nullptr && l->table == kTableGsub && l->lookupType != 2 && l->lookupType != 4;
    });
    // Several features can share a tag, so each tag is listed once, in order of first appearance.
    if (alternates && std::find(selected.begin(), selected.end(), feature->tag) == selected.end()) {
      selected.push_back(feature->tag);
    }
  }
  int32_t block = FindFeatureBlock("aalt");
  if (selected.empty()) {
    if (block >= 0) featureBlocks.erase(featureBlocks.begin() + block);
    // The feature's place stays (empty): languages refer to features by index, and removing
    // it would move every later feature under their references.
    const int32_t feature = FindFeature("aalt");
    // Every language drops its references first; only then is the feature emptied, so no language
    // is left pointing at a null entry.
    if (feature >= 0) {
      for (const auto& script : scripts) {
        if (!script) continue;
        auto unlist = [&](OT_LANGUAGE* l) {
          if (l) l->features.erase(std::remove(l->features.begin(), l->features.end(), feature), l->features.end());
        };
        unlist(script->defaultLanguage.get());
        for (auto& l : script->languages) unlist(l.get());
      }
      features[static_cast<size_t>(feature)].reset();
    }
    return;
  }
  // An existing block is reused and only its text replaced.
  if (block < 0) {
    featureBlocks.push_back(std::make_unique<OT_FEATURE_INFO>(MakeTag("aalt")));
    block = static_cast<int32_t>(featureBlocks.size()) - 1;
  }
  std::string text = "feature aalt{\n";
  // Each tag's text is copied into the string before the next TagToString call overwrites the
  // shared buffer.
  for (uint32_t tag : selected) text += std::string("  feature ") + TagToString(tag) + ";\n";
  text += "} aalt;\n";
  featureBlocks[static_cast<size_t>(block)]->text = text;
  // Moves the block to the front and keeps the others in order: with aalt at index 2, kern, liga,
  // aalt becomes aalt, kern, liga.
  if (block > 0) std::rotate(featureBlocks.begin(), featureBlocks.begin() + block, featureBlocks.begin() + block + 1);
}

}  // namespace fontlib::layout
