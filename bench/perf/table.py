"""The one table bench/run prints: a row per figure beside its baseline, in sections."""


class Table:
    def __init__(self):
        self.rows = []

    def add(self, figure, ours, base, ratio, goal, met):
        self.rows.append((figure, ours, base, "" if ratio is None else f"{ratio:.2f}", goal,
                          {True: "yes", False: "NO", None: ""}[met]))

    def section(self, title):
        self.rows.append((title,))

    def print(self):
        head = ("figure", "plovik", "baseline", "ratio", "goal", "met")
        body = [r for r in self.rows if len(r) > 1]
        widths = [max(len(str(r[i])) for r in body + [head]) for i in range(6)]
        line = "  ".join("-" * w for w in widths)

        def fmt(r):
            return "  ".join(str(c).ljust(w) if i == 0 else str(c).rjust(w)
                             for i, (c, w) in enumerate(zip(r, widths))).rstrip()

        print(fmt(head))
        for r in self.rows:
            if len(r) == 1:
                print(line)
                print(r[0])
            else:
                print(fmt(r))
        print(line)
