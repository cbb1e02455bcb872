package com.quendar.orvik.host.report;

import com.quendar.orvik.host.schema.Event;
import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.Verdict;
import com.quendar.orvik.host.values.Words;
import java.io.StringWriter;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.function.Function;
import javax.xml.stream.XMLOutputFactory;
import javax.xml.stream.XMLStreamException;
import javax.xml.stream.XMLStreamWriter;

/**
 * JUnit XML as CI servers read it: a test suite per run, with cases for the
 * set-up, the verdict the run recorded, the frames verified (and one failing case per
 * frame rejected), the GL errors logged, each lifecycle event, and whether
 * the run got to its end. A suite's system-out holds the log records the
 * reader kept, and says how many more the report has.
 */
public final class JunitXml {
    private JunitXml() {}

    private record Outcome(String kind, String message, String detail) {} // kind: failure, error, skipped or null

    // flaky: the verdicts of the tries before a run that passed (--retry), each a flakyFailure.
    private record Case(String name, double seconds, Outcome outcome, List<String> flaky) {
        Case(String name, double seconds, Outcome outcome) {
            this(name, seconds, outcome, List.of());
        }
    }

    /**
     * stackOf names the stack of a GL_RENDERER by the stacks table, or gives null for a GL that no stack is; it
     * names the cases' class of a run that was not asked for a stack.
     */
    public static String of(List<RunReport> runs, Function<String, String> stackOf) {
        StringWriter text = new StringWriter();
        try {
            XMLStreamWriter xml = XMLOutputFactory.newFactory().createXMLStreamWriter(text);
            xml.writeStartDocument("UTF-8", "1.0");
            xml.writeCharacters("\n");
            List<List<Case>> suites = new ArrayList<>();
            for (RunReport run : runs) suites.add(cases(run));
            xml.writeStartElement("testsuites");
            xml.writeAttribute("name", "orvik");
            counts(xml, suites.stream().flatMap(List::stream).toList(), false);
            for (int i = 0; i < runs.size(); i++) {
                xml.writeCharacters("\n");
                suite(xml, runs.get(i), className(runs.get(i), stackOf), suites.get(i));
            }
            xml.writeEndElement();
            xml.writeCharacters("\n");
            xml.writeEndDocument();
            xml.close();
        } catch (XMLStreamException e) {
            throw new IllegalStateException("cannot write JUnit XML", e);
        }
        return text.toString();
    }

    private static List<Case> cases(RunReport run) {
        List<Case> cases = new ArrayList<>();
        cases.add(new Case("setup", 0, null));

        // As the run recorded it, whatever its cause: a check before the frames, a GL that died, a frame; a
        // GL that hung answered nothing, which is an error, not a failure.
        cases.add(new Case("verdict", 0, run.verdict() == Verdict.TIMEOUT ? new Outcome("error", run.reason(), null)
                : run.verdict().failed() ? new Outcome("failure", run.reason(), null) : null,
                run.verdict() == Verdict.PASS ? run.earlierTries() : List.of()));

        List<RunReport.Frame> rejected = run.rejectedFrames();
        Outcome frames = run.checkedCount() == 0
                ? new Outcome("skipped", "no frame was verified", null)
                : rejected.isEmpty() ? null
                : new Outcome("failure", run.rejectedCount() + " of " + run.checkedCount() + " frames verified were"
                        + " rejected, the first frame " + rejected.get(0).frame(), null);
        cases.add(new Case("frames verified", run.totalMs() / 1000, frames));
        for (RunReport.Frame f : rejected) {
            RunReport.Failure m = f.failure();
            String text = m != null ? m.text() : "frame " + f.frame() + ": rejected";
            String detail = m == null ? null : text + "\n" + m.pixels() + " pixels wrong in all; the largest region x "
                    + m.left() + ".." + m.right() + ", y " + m.top() + ".." + m.bottom() + " with " + m.regionPixels()
                    + "; at (" + m.x() + ", " + m.y() + ") expected " + m.expected() + ", observed " + m.observed() + "\n";
            cases.add(new Case("frame " + f.frame(), f.ms() / 1000, new Outcome("failure", text, detail)));
        }
        if (run.rejectedCount() > rejected.size()) {
            cases.add(new Case("frames rejected after frame " + rejected.get(rejected.size() - 1).frame(), 0,
                    new Outcome("failure", Words.count(run.rejectedCount() - rejected.size(), "more frame")
                            + " rejected", null)));
        }

        Outcome gl = null;
        if (run.glErrorCount() > 0) {
            StringBuilder detail = new StringBuilder();
            for (RunReport.GlErrors e : run.glErrors()) detail.append(call(e)).append(": ").append(e.times()).append('\n');
            gl = new Outcome("failure", Words.count(run.glErrorCount(), "GL error") + " logged, the first after "
                    + call(run.glErrors().get(0)), detail.toString());
        }
        cases.add(new Case("GL errors logged", 0, gl));

        // A record of error priority (a shader that did not compile, say) fails the run as a GL error does.
        List<RunReport.LogRecord> errors = run.errorRecords();
        cases.add(new Case("error records logged", 0, errors.isEmpty() ? null : new Outcome("failure",
                Words.count(run.errorCount(), "record") + " of error priority logged, the first: "
                        + (errors.get(0).text() == null ? "" : errors.get(0).text().strip()), null)));

        for (RunReport.Mark m : run.marks()) {
            if (m.kind() != Event.LIFECYCLE) continue;
            cases.add(new Case("lifecycle at frame " + m.frame() + ": " + m.what(), 0,
                    m.problem() == null ? null : new Outcome("failure", m.problem(), null)));
        }
        long unkept = run.markCount() - run.marks().size();
        if (unkept > 0) {
            cases.add(new Case("the " + unkept + " resize and lifecycle events after frame "
                    + run.marks().get(run.marks().size() - 1).frame(), 0, run.problemsUnkept() == 0 ? null
                    : new Outcome("failure", run.problemsUnkept() + " of them left more than one GL program alive", null)));
        }

        // A run that stopped early, timed out, or whose output could not be written, did not complete.
        boolean incomplete = run.verdict() == Verdict.INTERRUPTED || run.verdict() == Verdict.TIMEOUT
                || run.verdict() == Verdict.ERROR;
        cases.add(new Case("run completed", 0, incomplete ? new Outcome("error", run.reason(), null) : null));
        return expected(run, cases);
    }

    // A run that came to the verdict --expect lists fails nothing: each case
    // that failed is skipped, with the reason listed. A listed failure that
    // passed fails its verdict, so that the list is kept true.
    private static List<Case> expected(RunReport run, List<Case> cases) {
        Expectations.Expected expected = run.expected();
        if (expected == null) return cases;
        List<Case> judged = new ArrayList<>();
        for (Case c : cases) {
            if (expected.met(run.verdict()) && c.outcome() != null && !c.outcome().kind().equals("skipped")) {
                judged.add(new Case(c.name(), c.seconds(), new Outcome("skipped", run.expectation() + ": "
                        + c.outcome().message(), c.outcome().detail()), c.flaky()));
            } else if (expected.unexpectedPass(run.verdict()) && c.name().equals("verdict")) {
                judged.add(new Case(c.name(), c.seconds(), new Outcome("failure", run.expectation(), null), c.flaky()));
            } else {
                judged.add(c);
            }
        }
        return judged;
    }

    private static String call(RunReport.GlErrors e) {
        return e.call() + "() " + e.name() + " (" + e.code() + ")";
    }

    // CI dashboards split a classname at its dots into a package and a class: the class is the stack, and
    // a GL of no stack is a word of its renderer with nothing in it that would split or break it.
    private static String className(RunReport run, Function<String, String> stackOf) {
        RunReport.Setup s = run.setup();
        String stack = s.stack() != null ? s.stack() : s.glRenderer() != null ? stackOf.apply(s.glRenderer()) : null;
        String word = (stack != null ? stack : s.glRenderer() == null ? "" : s.glRenderer())
                .replaceAll("\\([^)]*\\)", " ").replaceAll("[^A-Za-z0-9_-]+", "_").replaceAll("^_+|_+$", "");
        return "orvik." + (word.isEmpty() ? "unknown" : word);
    }

    private static void suite(XMLStreamWriter xml, RunReport run, String className, List<Case> cases)
            throws XMLStreamException {
        RunReport.Setup s = run.setup();
        String suite = run.title();
        xml.writeStartElement("testsuite");
        xml.writeAttribute("name", clean(suite));
        counts(xml, cases, true);
        xml.writeStartElement("properties");
        Map<String, String> properties = new LinkedHashMap<>();
        if (s.stack() != null) properties.put("stack", s.stack());
        properties.put("GL_VERSION", s.glVersion());
        properties.put("GL_VENDOR", s.glVendor());
        properties.put("GL_RENDERER", s.glRenderer());
        properties.put("EGL", s.egl());
        properties.put("EGL config", s.config());
        properties.put("size", s.width() + "x" + s.height());
        if (s.command() != null) properties.put("command line", String.join(" ", s.command()));
        properties.put("verdict", run.verdict().word());
        if (run.keptFile() != null) properties.put("report", run.keptFile().toString());
        for (Map.Entry<String, String> p : properties.entrySet()) {
            xml.writeEmptyElement("property");
            xml.writeAttribute("name", p.getKey());
            xml.writeAttribute("value", clean(p.getValue()));
        }
        xml.writeEndElement();
        for (Case c : cases) {
            xml.writeCharacters("\n");
            xml.writeStartElement("testcase");
            xml.writeAttribute("name", clean(c.name()));
            xml.writeAttribute("classname", className);
            xml.writeAttribute("time", seconds(c.seconds()));
            if (c.outcome() != null) {
                xml.writeStartElement(c.outcome().kind());
                xml.writeAttribute("message", clean(c.outcome().message()));
                if (!c.outcome().kind().equals("skipped")) xml.writeAttribute("type", c.name().startsWith("frame ")
                        ? "mismatch" : c.outcome().kind().equals("error") ? "incomplete" : "verdict");
                if (c.outcome().detail() != null) xml.writeCharacters(clean(c.outcome().detail()));
                xml.writeEndElement();
            }
            // As a test runner writes a test that passed on a rerun.
            for (String earlier : c.flaky()) {
                xml.writeStartElement("flakyFailure");
                xml.writeAttribute("message", clean(earlier));
                xml.writeAttribute("type", "verdict");
                xml.writeStartElement("stackTrace");
                xml.writeCharacters(clean(earlier));
                xml.writeEndElement();
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeCharacters("\n");
        xml.writeStartElement("system-out");
        StringBuilder out = new StringBuilder();
        for (RunReport.LogRecord r : run.log()) {
            out.append(r.letter()).append('/').append(r.tag()).append(": ")
                    .append(r.text() == null ? "" : r.text().stripTrailing()).append('\n');
        }
        if (run.logCount() > run.log().size()) {
            out.append(run.logCount() - run.log().size()).append(" more records in the report\n");
        }
        xml.writeCharacters(clean(out.toString()));
        xml.writeEndElement();
        xml.writeEndElement();
    }

    // The schema CI servers read counts skipped cases per suite only.
    private static void counts(XMLStreamWriter xml, List<Case> cases, boolean suite) throws XMLStreamException {
        xml.writeAttribute("tests", Integer.toString(cases.size()));
        xml.writeAttribute("failures", count(cases, "failure"));
        xml.writeAttribute("errors", count(cases, "error"));
        if (suite) xml.writeAttribute("skipped", count(cases, "skipped"));
        xml.writeAttribute("time", seconds(cases.stream().mapToDouble(Case::seconds).sum()));
    }

    private static String count(List<Case> cases, String kind) {
        return Long.toString(cases.stream().filter(c -> c.outcome() != null && c.outcome().kind().equals(kind)).count());
    }

    private static String seconds(double s) {
        return String.format(Locale.ROOT, "%.6f", s);
    }

    // XML 1.0 cannot hold most control characters, even escaped; they are shown as \xNN.
    static String clean(String s) {
        if (s == null) return "";
        StringBuilder out = new StringBuilder(s.length());
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            boolean pair = Character.isHighSurrogate(c) && i + 1 < s.length() && Character.isLowSurrogate(s.charAt(i + 1));
            if (pair) {
                out.append(c).append(s.charAt(++i));
            } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' || Character.isSurrogate(c) || c == 0xfffe || c == 0xffff) {
                out.append(String.format(Locale.ROOT, "\\x%02x", (int) c));
            } else {
                out.append(c);
            }
        }
        return out.toString();
    }
}
