"""The Python example of README.md's section for integrators, run as it is printed."""

import os
import pathlib
import re
import runpy

from conftest import symbol_png


def readme_example():
    readme = pathlib.Path(os.environ["VELMIRA_README"]).read_text(encoding="utf-8")
    section = re.search(r"^## Embedding Velmira\n(.*?)(?=^## )", readme, re.M | re.S)
    assert section, "README.md has no section ## Embedding Velmira"
    examples = re.findall(r"^```python\n(.*?)^```", section.group(1), re.M | re.S)
    assert len(examples) == 1, "the section holds no Python example, or more than one"
    return examples[0]


def test_the_readme_example_reads_its_picture(tmp_path, monkeypatch, capsys):
    script = tmp_path / "example.py"
    script.write_text(readme_example(), encoding="utf-8")
    picture = re.search(r"velmira\.read\(\"([^\"]+)\"", script.read_text())
    assert picture, "the example reads no file named in it"
    (tmp_path / picture.group(1)).write_bytes(symbol_png("README ですよ".encode()))
    monkeypatch.chdir(tmp_path)
    runpy.run_path(str(script), run_name="__main__")
    assert "README ですよ" in capsys.readouterr().out
