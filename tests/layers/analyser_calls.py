#!/usr/bin/env python3
"""The calls between the .cpp files of src/analyser, read from the built
objects: for each file, the functions it defines that another analyser file
calls, and who calls them. Fails when files call each other in a loop, so
that the month code, the driver and the folders stay a tree of calls.
    python3 analyser_calls.py BUILD_DIR [--quiet]
"""
import pathlib
import subprocess
import sys


def symbols(obj):
    """(defined, used): the strong symbols the object defines, those it needs."""
    out = subprocess.run(['nm', '-P', str(obj)], capture_output=True, text=True, check=True).stdout
    defined, used = set(), set()
    for line in out.splitlines():
        name, kind = line.split()[:2]
        if kind in ('T', 'D', 'B', 'R'):
            defined.add(name)
        elif kind == 'U':
            used.add(name)
    return defined, used


def demangled(names):
    out = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True, check=True).stdout
    # The name without its parameters is enough to find it.
    return dict(zip(names, (name.split('(')[0] for name in out.splitlines())))


def loops(graph):
    """The strongly connected groups of more than one file (Tarjan)."""
    index, low, stack, on, found, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in graph[v]:
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def main():
    build = pathlib.Path(sys.argv[1])
    quiet = '--quiet' in sys.argv
    # The library's objects and main's, each file once.
    objects = {obj.name: obj for obj in sorted(build.glob('CMakeFiles/*.dir/src/analyser/*.cpp.o'))}.values()
    if not objects:
        print(f'analyser_calls: no analyser objects under {build}')
        return 1
    files = {obj.name[:-len('.o')]: symbols(obj) for obj in objects}
    owner = {}
    for name, (defined, _) in files.items():
        for symbol in defined:
            owner[symbol] = name
    graph = {name: set() for name in files}
    callers = {name: {} for name in files}
    for name, (_, used) in files.items():
        for symbol in used:
            target = owner.get(symbol)
            if target and target != name:
                graph[name].add(target)
                callers[target].setdefault(symbol, set()).add(name)
    shown = demangled(sorted(owner))
    if not quiet:
        for name in sorted(files):
            print(f'{name}: calls {", ".join(sorted(graph[name])) or "no other analyser file"}')
            for symbol in sorted(callers[name]):
                print(f'    {shown[symbol]}  <-  {", ".join(sorted(callers[name][symbol]))}')
    found = loops(graph)
    for group in found:
        print('loop: ' + ' <-> '.join(group))
        for a in group:
            for b in sorted(graph[a] & set(group)):
                names = sorted(shown[s] for s, who in callers[b].items() if a in who)
                print(f'    {a} -> {b}: {", ".join(names)}')
    if not found:
        print('no loop of calls between the analyser files')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
