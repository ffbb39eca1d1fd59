/*
 * Words the hints for a base address or an interrupt level from the fixed table of PC uses and,
 * when given, this computer's own listing. Both hint functions prepare a full text, a short one
 * and a local part, which Ladder puts in order; FirstThatFits then picks one by its measured
 * width. A missing local listing adds nothing, while a present one without a match says "free".
 */
#include "ResourceHints.h"

#include <algorithm>

#include "Classes.h"
#include "IsaResources.h"

namespace {

std::string Range(uint32_t First, uint32_t Last) { return IntToHex(First) + "\u2013" + IntToHex(Last); }

std::string Join(const std::vector<std::string>& Parts, const char* Between) {
  std::string out;
  for (const std::string& p : Parts) out += (out.empty() ? "" : Between) + p;
  return out;
}

// The texts in order of preference: what this computer uses is worth the
// short words for the PC's usual use; without room for it, the full words.
std::vector<std::string> Ladder(const std::string& Full, const std::string& Short, const std::string& Local) {
  std::vector<std::string> out;
  if (!Local.empty()) {
    out.push_back(Full + "; here: " + Local);
    // Equal wordings would only repeat a rung that has already failed to fit.
    if (Short != Full) out.push_back(Short + "; here: " + Local);
  }
  out.push_back(Full);
  if (Short != Full) out.push_back(Short);
  return out;
}

}  // namespace

std::vector<std::string> BaseAddressHints(uint32_t Base, const TLocalResources* Local) {
  const uint32_t last = Base + kCardAddresses - 1;
  std::vector<std::string> full, brief;
  for (const TIsaIoRange& r : IsaIoRanges()) {
    if (r.Last < Base || r.First > last) continue;
    // Cut to the card's own addresses: for base 370 the last is 377, and a range 376 to 377 shows
    // as just that.
    const std::string range = Range(std::max<uint32_t>(r.First, Base), std::min<uint32_t>(r.Last, last));
    full.push_back(range + ": " + r.What);
    brief.push_back(range + ": " + r.Short);
  }
  std::string here;
  if (Local && Local->IoPorts) {
    here = IoPortsUsed(*Local->IoPorts, Base, last);
    if (here.empty()) here = "free";
  }
  if (full.empty()) {
    const std::string range = Range(Base, last);
    return Ladder(range + ": free on most PCs", range + ": free", here);
  }
  std::vector<std::string> ladder = Ladder(Join(full, "; "), Join(brief, "; "), here);
  // Base 3B8 meets two ranges, so the last resort names the first: "3B8–3BB: a monochrome display
  // and more".
  if (full.size() > 1) ladder.push_back(full.front() + " and more");
  return ladder;
}

std::vector<std::string> IrqHints(int Level, const TLocalResources* Local) {
  if (Level == 0) return {"None: the card raises no interrupt"};
  const std::string name = "IRQ" + std::to_string(Level) + ": ";
  const TIsaIrq* known = nullptr;
  // A level whose What is null leaves known null and gets the "free" wording.
  for (const TIsaIrq& i : IsaIrqs())
    if (i.Level == Level && i.What) known = &i;
  std::string here;
  if (Local && Local->Irqs) {
    const auto it = Local->Irqs->find(Level);
    // Not listed means free; listed without a name still means in use.
    here = it == Local->Irqs->end() ? "free" : it->second.empty() ? "in use" : it->second;
  }
  return Ladder(name + (known ? known->What : "free on most PCs"), name + (known ? known->Short : "free"), here);
}

std::string FirstThatFits(const std::vector<std::string>& Ladder, const std::function<int(std::string_view)>& Width,
                          int Room) {
  for (const std::string& text : Ladder)
    if (Width(text) <= Room) return text;
  return Ladder.empty() ? std::string() : Ladder.back();
}
