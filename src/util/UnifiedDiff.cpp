#include "util/UnifiedDiff.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace vkr {

namespace {

// Myers' middle-snake search over two sequences of line numbers, marking what is deleted from A
// and inserted into B. Linear space: each level keeps two rows of furthest reaches.
class TMyers {
 public:
  TMyers(const std::vector<int>& A, const std::vector<int>& B, std::vector<bool>& DelA,
         std::vector<bool>& InsB, int CostLimit)
      : FA(A), FB(B), FDel(DelA), FIns(InsB), FCostLimit(CostLimit) {}

  void Compare(int ALo, int AHi, int BLo, int BHi) {
    while (ALo < AHi && BLo < BHi && FA[ALo] == FB[BLo]) ++ALo, ++BLo;
    while (ALo < AHi && BLo < BHi && FA[AHi - 1] == FB[BHi - 1]) --AHi, --BHi;
    if (ALo == AHi || BLo == BHi) {
      for (int I = ALo; I < AHi; ++I) FDel[I] = true;
      for (int J = BLo; J < BHi; ++J) FIns[J] = true;
      return;
    }
    int X = 0, Y = 0;
    if (!Split(ALo, AHi, BLo, BHi, X, Y)) {
      for (int I = ALo; I < AHi; ++I) FDel[I] = true;
      for (int J = BLo; J < BHi; ++J) FIns[J] = true;
      return;
    }
    Compare(ALo, X, BLo, Y);
    Compare(X, AHi, Y, BHi);
  }

 private:
  // One search: the sub-sequences, their sizes, and the rows of the forward and backward walks
  // (furthest x on each diagonal, -1 for none yet; the backward one counts from the ends).
  struct TSearch {
    int ALo, BLo, N, M, Offset;
    std::vector<int> Fwd, Bwd;
  };

  // Walks diagonal K one step further at depth D in Row; returns the x reached.
  int Advance(const TSearch& S, std::vector<int>& Row, int D, int K, bool Forward) const {
    const int At = S.Offset + K;
    int X = (K == -D || (K != D && Row[At - 1] < Row[At + 1])) ? Row[At + 1] : Row[At - 1] + 1;
    int Y = X - K;
    if (Forward) {
      while (X < S.N && Y < S.M && FA[S.ALo + X] == FB[S.BLo + Y]) ++X, ++Y;
    } else {
      while (X < S.N && Y < S.M && FA[S.ALo + S.N - X - 1] == FB[S.BLo + S.M - Y - 1]) ++X, ++Y;
    }
    Row[At] = X;
    return X;
  }

  // The point where the forward and backward walks of a shortest edit script meet, in the
  // coordinates of the whole sequences; false when none was found (not expected).
  bool Split(int ALo, int AHi, int BLo, int BHi, int& X, int& Y) const {
    const int N = AHi - ALo, M = BHi - BLo;
    const int MaxD = (N + M + 1) / 2;
    TSearch S{ALo, BLo, N, M, MaxD + 1, {}, {}};
    S.Fwd.assign(static_cast<std::size_t>(2 * MaxD + 3), -1);
    S.Bwd = S.Fwd;
    S.Fwd[S.Offset + 1] = 0;
    S.Bwd[S.Offset + 1] = 0;
    const int Delta = N - M;
    const bool Odd = (Delta & 1) != 0;
    const auto Row = [&S](const std::vector<int>& R, int K) {
      const int At = S.Offset + K;
      return At >= 0 && At < static_cast<int>(R.size()) ? R[At] : -1;
    };
    // A walk that leaves the grid stops using its outer diagonals (the Start/End trims).
    int FStart = 0, FEnd = 0, BStart = 0, BEnd = 0;
    int BestX = 0, BestY = 0;  // the forward point furthest along, for a search cut short
    for (int D = 0; D <= MaxD; ++D) {
      if (D > FCostLimit && BestX + BestY > 0) {
        X = ALo + BestX, Y = BLo + BestY;
        return true;
      }
      for (int K = -D + FStart; K <= D - FEnd; K += 2) {
        const int X1 = Advance(S, S.Fwd, D, K, true);
        const int Back = Odd ? Row(S.Bwd, Delta - K) : -1;
        if (X1 > N) {
          FEnd += 2;
        } else if (X1 - K > M) {
          FStart += 2;
        } else if (Back >= 0 && X1 >= N - Back) {
          X = ALo + X1, Y = BLo + X1 - K;
          return true;
        } else if (X1 + X1 - K > BestX + BestY) {
          BestX = X1, BestY = X1 - K;
        }
      }
      for (int K = -D + BStart; K <= D - BEnd; K += 2) {
        const int X2 = Advance(S, S.Bwd, D, K, false);
        const int X1 = Odd ? -1 : Row(S.Fwd, Delta - K);
        if (X2 > N) {
          BEnd += 2;
        } else if (X2 - K > M) {
          BStart += 2;
        } else if (X1 >= 0 && X1 >= N - X2) {
          X = ALo + X1, Y = BLo + X1 - (Delta - K);
          return true;
        }
      }
    }
    return false;
  }

  const std::vector<int>& FA;
  const std::vector<int>& FB;
  std::vector<bool>& FDel;
  std::vector<bool>& FIns;
  int FCostLimit;
};

// How deep one search may go before it settles for the furthest point reached: the exact
// search costs about the square of the edits, which only files changed beyond recognition
// reach; they get a valid script that may not be the shortest.
int DefaultCostLimit(std::size_t Lines) {
  int Limit = 1;
  for (std::size_t L = Lines; L > 0; L >>= 2) Limit <<= 1;
  return std::max(Limit, 2048);
}

// One line of a diff: ' ' kept, '-' deleted, '+' inserted, with the text and the numbers of
// lines of A and of B before it.
struct TDiffLine {
  char Kind;
  std::string_view Text;
  int APos, BPos;
};

std::vector<TDiffLine> EditScript(const std::vector<std::string_view>& A,
                                  const std::vector<std::string_view>& B) {
  std::vector<bool> Del, Ins;
  DiffLines(A, B, Del, Ins);
  std::vector<TDiffLine> Script;
  Script.reserve(A.size() + B.size());
  std::size_t I = 0, J = 0;
  const auto Pos = [&I, &J](char Kind, std::string_view Text) {
    return TDiffLine{Kind, Text, static_cast<int>(I), static_cast<int>(J)};
  };
  while (I < A.size() || J < B.size()) {
    if (I < A.size() && Del[I]) {
      Script.push_back(Pos('-', A[I])), ++I;
    } else if (J < B.size() && Ins[J]) {
      Script.push_back(Pos('+', B[J])), ++J;
    } else {
      Script.push_back(Pos(' ', A[I])), ++I, ++J;
    }
  }
  return Script;
}

// "start,count" of a hunk header as diff writes it: an empty range names the line before it,
// a range of one line has no count.
std::string Range(int Before, int Count) {
  if (Count == 0) return std::to_string(Before) + ",0";
  if (Count == 1) return std::to_string(Before + 1);
  return std::to_string(Before + 1) + "," + std::to_string(Count);
}

void WriteHunk(const std::vector<TDiffLine>& Script, std::size_t From, std::size_t To,
               std::string& Out) {
  int ACount = 0, BCount = 0;
  for (std::size_t I = From; I < To; ++I) {
    ACount += Script[I].Kind != '+';
    BCount += Script[I].Kind != '-';
  }
  Out +=
      "@@ -" + Range(Script[From].APos, ACount) + " +" + Range(Script[From].BPos, BCount) + " @@\n";
  for (std::size_t I = From; I < To; ++I) {
    Out += Script[I].Kind;
    Out += Script[I].Text;
    if (Script[I].Text.empty() || Script[I].Text.back() != '\n')
      Out += "\n\\ No newline at end of file\n";
  }
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view Text) {
  std::vector<std::string_view> Lines;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    End = End == std::string_view::npos ? Text.size() : End + 1;
    Lines.push_back(Text.substr(Start, End - Start));
    Start = End;
  }
  return Lines;
}

void DiffLines(const std::vector<std::string_view>& A, const std::vector<std::string_view>& B,
               std::vector<bool>& Deleted, std::vector<bool>& Inserted, int CostLimit) {
  // Lines become numbers, one per distinct text. A line found in one side only is an edit
  // whatever else happens; leaving those out of the search keeps it fast on files that were
  // largely rewritten, and a longest common subsequence never holds them anyway.
  std::unordered_map<std::string_view, int> Ids;
  std::vector<int> InA, InB;  // per id: how often each side has it
  const auto Id = [&](std::string_view Line) {
    auto [It, New] = Ids.emplace(Line, static_cast<int>(Ids.size()));
    if (New) InA.push_back(0), InB.push_back(0);
    return It->second;
  };
  std::vector<int> AIds, BIds;
  for (std::string_view L : A) AIds.push_back(Id(L)), ++InA[AIds.back()];
  for (std::string_view L : B) BIds.push_back(Id(L)), ++InB[BIds.back()];
  Deleted.assign(A.size(), true);
  Inserted.assign(B.size(), true);
  std::vector<int> SubA, SubB, AtA, AtB;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (InB[AIds[I]] > 0) SubA.push_back(AIds[I]), AtA.push_back(static_cast<int>(I));
  for (std::size_t J = 0; J < B.size(); ++J)
    if (InA[BIds[J]] > 0) SubB.push_back(BIds[J]), AtB.push_back(static_cast<int>(J));
  std::vector<bool> SubDel(SubA.size(), false), SubIns(SubB.size(), false);
  if (CostLimit <= 0) CostLimit = DefaultCostLimit(SubA.size() + SubB.size());
  TMyers(SubA, SubB, SubDel, SubIns, CostLimit)
      .Compare(0, static_cast<int>(SubA.size()), 0, static_cast<int>(SubB.size()));
  for (std::size_t I = 0; I < SubA.size(); ++I) Deleted[AtA[I]] = SubDel[I];
  for (std::size_t J = 0; J < SubB.size(); ++J) Inserted[AtB[J]] = SubIns[J];
}

std::string UnifiedHunks(std::string_view Before, std::string_view After, int Context) {
  std::string Out;
  if (Before == After) return Out;
  const std::vector<TDiffLine> Script = EditScript(SplitLines(Before), SplitLines(After));
  const auto Ctx = static_cast<std::size_t>(std::max(Context, 0));
  const std::size_t N = Script.size();
  std::size_t I = 0;
  while (I < N) {
    while (I < N && Script[I].Kind == ' ') ++I;
    if (I == N) break;
    const std::size_t From = I > Ctx ? I - Ctx : 0;
    // The hunk takes in every later change no more than twice the context away.
    std::size_t Last = I;
    for (std::size_t J = I + 1; J < N && J - Last <= 2 * Ctx + 1; ++J)
      if (Script[J].Kind != ' ') Last = J;
    const std::size_t To = std::min(N, Last + 1 + Ctx);
    WriteHunk(Script, From, To, Out);
    I = To;
  }
  return Out;
}

std::string PatchPathName(std::string_view Path) {
  const auto Plain = [](unsigned char C) { return C > ' ' && C != '"' && C != '\\' && C != 127; };
  if (!Path.empty() && std::all_of(Path.begin(), Path.end(), Plain)) return std::string(Path);
  std::string Out = "\"";
  for (const char Ch : Path) {
    const auto C = static_cast<unsigned char>(Ch);
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += Ch;
    } else if (C == '\t') {
      Out += "\\t";
    } else if (C == '\n') {
      Out += "\\n";
    } else if (C < ' ' || C == 127) {
      char Esc[8];
      std::snprintf(Esc, sizeof Esc, "\\%03o", C);
      Out += Esc;
    } else {
      Out += Ch;
    }
  }
  return Out + "\"";
}

}  // namespace vkr
