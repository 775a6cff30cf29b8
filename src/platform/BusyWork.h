#pragma once
// Long work that the user waits for (a search, an export, a load): the wait cursor while it runs,
// and a sign of it wherever the program shows one (the main window's status bar).
#include <QString>

#include <functional>

class TBusyWork {
public:
  explicit TBusyWork(const QString& what);
  ~TBusyWork();
  TBusyWork(const TBusyWork&) = delete;
  TBusyWork& operator=(const TBusyWork&) = delete;
  // How far it is, when that is known (`max` > 0).
  void Progress(int position, int max);

  // Who shows it: `started` with what is being done, then progress, then the end (an empty text
  // once the last running work ends).
  struct TListener {
    std::function<void(const QString& what)> Started;
    std::function<void(int position, int max)> Progressed;
    std::function<void()> Finished;
  };
  static void SetListener(TListener listener);
  // How many pieces of work are running now.
  static int Running();
};
