#include "ResourceHints.h"

#include "Classes.h"
#include "IsaResources.h"

namespace {

std::string Range(uint32_t First, uint32_t Last) { return IntToHex(First) + "\u2013" + IntToHex(Last); }

// Ends a ladder with the same texts without their part about this computer.
std::vector<std::string> WithLocal(const std::string& Era, const std::string& Local) {
  if (Local.empty()) return {Era};
  return {Era + "; here: " + Local, Era};
}

}  // namespace

std::vector<std::string> BaseAddressHints(uint32_t Base, const TLocalResources* Local) {
  const uint32_t last = Base + kCardAddresses - 1;
  std::vector<std::string> clashes;
  for (const TIsaIoRange& r : IsaIoRanges()) {
    if (r.Last < Base || r.First > last) continue;
    clashes.push_back(Range(std::max<uint32_t>(r.First, Base), std::min<uint32_t>(r.Last, last)) + ": " + r.What);
  }
  std::string here;
  if (Local && Local->IoPorts) {
    here = IoPortsUsed(*Local->IoPorts, Base, last);
    if (here.empty()) here = "free";
  }
  if (clashes.empty()) return WithLocal(Range(Base, last) + ": free on most PCs", here);
  std::string all;
  for (const std::string& c : clashes) all += (all.empty() ? "" : "; ") + c;
  std::vector<std::string> ladder = WithLocal(all, here);
  if (clashes.size() > 1) {
    const std::vector<std::string> first = WithLocal(clashes.front() + " and more", here);
    ladder.insert(ladder.end(), first.begin(), first.end());
  }
  return ladder;
}

std::vector<std::string> IrqHints(int Level, const TLocalResources* Local) {
  if (Level == 0) return {"None: the card raises no interrupt"};
  std::string era = "IRQ" + std::to_string(Level) + ": ";
  const char* what = nullptr;
  for (const TIsaIrq& i : IsaIrqs())
    if (i.Level == Level) what = i.What;
  era += what ? what : "free on most PCs";
  std::string here;
  if (Local && Local->Irqs) {
    const auto it = Local->Irqs->find(Level);
    here = it == Local->Irqs->end() ? "free" : it->second.empty() ? "in use" : it->second;
  }
  return WithLocal(era, here);
}

std::string FirstThatFits(const std::vector<std::string>& Ladder, const std::function<int(std::string_view)>& Width,
                          int Room) {
  for (const std::string& text : Ladder)
    if (Width(text) <= Room) return text;
  return Ladder.empty() ? std::string() : Ladder.back();
}
