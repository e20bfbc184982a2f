// Put into a copy of the page by html_page.sh: once laid out (every year of
// the month table unfolded), it measures what a reader meets and writes it
// as JSON into a <pre id="measured">, and to the frame that holds the page.
addEventListener("load", () => {
  for (const d of document.querySelectorAll("details")) d.open = true;
  let smallest = Infinity;
  for (const t of document.querySelectorAll("svg text")) {
    const scale = t.ownerSVGElement.getScreenCTM().a;
    smallest = Math.min(smallest, parseFloat(getComputedStyle(t).fontSize) * scale);
  }
  const tables = [...document.querySelectorAll("table.months")];
  const measured = JSON.stringify({
    viewport: innerWidth,
    page: document.documentElement.scrollWidth,  // wider than the viewport: the whole page scrolls sideways
    smallest_text: smallest,
    month_tables: tables.length,
    month_tables_wider: tables.filter(t => t.getBoundingClientRect().width > t.parentElement.clientWidth + 0.5).length,
  });
  const out = document.createElement("pre");
  out.id = "measured";
  out.textContent = measured;
  document.body.append(out);
  if (parent !== window) parent.postMessage(measured, "*");
});
