import com.sun.source.tree.ClassTree;
import com.sun.source.tree.CompilationUnitTree;
import com.sun.source.tree.Tree;
import com.sun.source.util.JavacTask;

import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import javax.tools.JavaCompiler;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;

// javac's own parse of a list of files, in batches of 1,000:
//   list FILES        prints "path<TAB>package<TAB>type,type" per file (top-level types only)
//   time FILES ROUNDS prints "round N wall_s W cpu_s C" per round
public class JavacParse {
    public static void main(String[] args) throws Exception {
        List<String> files = Files.readAllLines(Path.of(args[1]));
        JavaCompiler compiler = ToolProvider.getSystemJavaCompiler();
        if (args[0].equals("list")) {
            parse(compiler, files, true);
            return;
        }
        int rounds = Integer.parseInt(args[2]);
        var threads = ManagementFactory.getThreadMXBean();
        for (int round = 1; round <= rounds; ++round) {
            long wall = System.nanoTime();
            long cpu = threads.getCurrentThreadCpuTime();
            parse(compiler, files, false);
            System.out.printf("round %d wall_s %.3f cpu_s %.3f%n", round, (System.nanoTime() - wall) / 1e9,
                              (threads.getCurrentThreadCpuTime() - cpu) / 1e9);
        }
    }

    static void parse(JavaCompiler compiler, List<String> files, boolean print) throws Exception {
        for (int start = 0; start < files.size(); start += 1000) {
            List<String> batch = files.subList(start, Math.min(files.size(), start + 1000));
            StandardJavaFileManager manager = compiler.getStandardFileManager(null, null, StandardCharsets.UTF_8);
            JavacTask task = (JavacTask) compiler.getTask(null, manager, diagnostic -> {}, List.of("-proc:none"),
                                                          null, manager.getJavaFileObjectsFromStrings(batch));
            for (CompilationUnitTree unit : task.parse()) {
                if (!print)
                    continue;
                List<String> types = new ArrayList<>();
                for (Tree type : unit.getTypeDecls())
                    if (type instanceof ClassTree)
                        types.add(((ClassTree) type).getSimpleName().toString());
                String packageName = unit.getPackageName() == null ? "" : unit.getPackageName().toString();
                System.out.println(unit.getSourceFile().getName() + "\t" + packageName + "\t" + String.join(",", types));
            }
            manager.close();
        }
    }
}
