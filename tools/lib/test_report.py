#!/usr/bin/env python3
"""Sums up a tools/test run from what each configuration left in the results folder:

  <config>.state   "built", "build failed", "skipped: <reason>" or "imports only: <reason>"
                   (written by tools/test)
  <config>.log     CTest's output (one line per test program with its result and time)
  <config>/*.xml   one GoogleTest report per test program

Every test case is counted from the per-suite reports. A program that CTest saw fail while its
report shows no failing case (it died after writing the report, say with a leak report at exit),
or that wrote no report at all, counts as crashed; a program CTest ended at its timeout counts as
hung. Each crash, hang and failed build also counts as one failure in the closing line, so that
line is never better than the run. Prints the summary and exits 1 when anything went wrong.
"""
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

CTEST_LINE = re.compile(
    r"^\s*\d+/\d+ Test\s+#\d+: (\S+) \.*\s*(?:\*\*\*)?(Passed|Failed|Timeout|Not Run|Exception: [^\d]*?|[A-Za-z ]+?)\s+([\d.]+) sec")


def read_report(path):
    """(passed, failed names, skipped (name, reason) pairs) of one GoogleTest report."""
    passed, failed, skipped = 0, [], []
    root = ElementTree.parse(path).getroot()
    for case in root.iter("testcase"):
        name = f"{case.get('classname')}.{case.get('name')}"
        if case.find("failure") is not None or case.find("error") is not None:
            failed.append(name)
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            element = case.find("skipped")
            reason = (element.get("message") if element is not None else "") or "no reason given"
            skipped.append((name, reason.strip().splitlines()[-1] if reason.strip() else reason))
        elif case.get("status") == "notrun" or case.get("result") == "suppressed":
            skipped.append((name, "disabled in the source"))
        else:
            passed += 1
    return passed, failed, skipped


def summarise(results, configs):
    total = {"passed": 0, "failed": 0, "skipped": 0, "crashed": 0, "hung": 0, "builds failed": 0}
    problems = []
    for config in configs:
        state_file = results / f"{config}.state"
        state = state_file.read_text().strip() if state_file.exists() else "not built"
        counts = {"passed": 0, "failed": 0, "skipped": 0, "crashed": 0, "hung": 0}
        if state.startswith("skipped"):
            reason = state.partition(":")[2].strip()
            print(f"skipped {config}: {reason}")
            counts["skipped"] += 1
        elif state != "built" and not state.startswith("imports only:"):
            problems.append(f"build failed: {config} ({state})")
            total["builds failed"] += 1
        else:
            if state.startswith("imports only:"):
                print(f"skipped {config}, all but its imports check: {state.partition(':')[2].strip()}")
                counts["skipped"] += 1
            log = results / f"{config}.log"
            programs = []
            for line in (log.read_text(errors="replace").splitlines() if log.exists() else []):
                match = CTEST_LINE.match(line)
                if match:
                    programs.append((match.group(1), match.group(2).strip(), float(match.group(3))))
            if not programs:
                problems.append(f"no test program ran: {config}")
                counts["crashed"] += 1
            for name, status, seconds in programs:
                print(f"  {config}/{name}: {status.lower()} in {seconds:.1f} s")
                report = results / config / f"{name}.xml"
                if status == "Timeout":
                    problems.append(f"hung: {config}/{name} (ended at its timeout after {seconds:.0f} s)")
                    counts["hung"] += 1
                    continue
                if not report.exists():
                    problems.append(f"crashed: {config}/{name} wrote no report ({status.lower()})")
                    counts["crashed"] += 1
                    continue
                try:
                    passed, failed, skipped = read_report(report)
                except ElementTree.ParseError as error:
                    problems.append(f"crashed: {config}/{name} left an unreadable report ({error})")
                    counts["crashed"] += 1
                    continue
                counts["passed"] += passed
                counts["failed"] += len(failed)
                counts["skipped"] += len(skipped)
                problems.extend(f"failed: {config}/{case}" for case in failed)
                for case, reason in skipped:
                    print(f"skipped {config}/{case}: {reason}")
                if status != "Passed" and not failed:
                    problems.append(f"crashed: {config}/{name} ended with '{status.lower()}' after a clean report")
                    counts["crashed"] += 1
        for key, value in counts.items():
            total[key] += value
        print(f"{config}: {counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped, "
              f"{counts['crashed']} crashed, {counts['hung']} hung ({state})")
    for problem in problems:
        print(problem)
    print(f"crashed: {total['crashed']}, hung: {total['hung']}, builds failed: {total['builds failed']}")
    failed = total["failed"] + total["crashed"] + total["hung"] + total["builds failed"]
    print(f"total: {total['passed']} passed, {failed} failed, {total['skipped']} skipped")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(summarise(Path(sys.argv[1]), sys.argv[2:]))
